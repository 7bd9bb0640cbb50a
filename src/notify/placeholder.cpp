// Placeholder until this area's windows land.
