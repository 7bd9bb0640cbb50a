#!/bin/sh
# Alarm command for the end-to-end tests: appends the moment it runs (seconds since the epoch) to the
# file named by its first argument, so a test sees when and how often it ran.
date +%s.%N >> "$1"
