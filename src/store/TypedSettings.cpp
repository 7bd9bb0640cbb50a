#include "store/TypedSettings.h"

#include <QLocale>
#include <cmath>
#include <cstdio>
#include <limits>

namespace qmbbd {

namespace {

void reportBadValue(const Key& key, const QString& stored, const char* why)
{
    std::fprintf(stderr, "qm-bbd: settings key \"%s\" holds \"%s\", %s; using %s\n", qUtf8Printable(key.name),
                 qUtf8Printable(stored), why, qUtf8Printable(key.defaultText));
}

// A number in the regional format or the C format; nullopt when the text is no number.
std::optional<double> parseNumber(const QString& text)
{
    bool ok = false;
    double value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> readNumber(SettingsStore& store, const Key& key)
{
    const QString stored = store.read(key.name, key.defaultText);
    if (std::optional<double> value = parseNumber(stored))
        return value;
    reportBadValue(key, stored, "which is no number");
    return std::nullopt;
}

double defaultNumber(const Key& key)
{
    return key.defaultText.toDouble();
}

} // namespace

bool readCheck(SettingsStore& store, const Key& key)
{
    const double value = readNumber(store, key).value_or(defaultNumber(key));
    const double clamped = std::clamp(std::round(value), double(std::numeric_limits<qint16>::min()),
                                      double(std::numeric_limits<qint16>::max()));
    return clamped == 1;
}

ColourValue readColour(SettingsStore& store, const Key& key)
{
    const std::optional<double> value = readNumber(store, key);
    if (!value)
        return ColourValue(defaultNumber(key));
    const double rounded = std::round(*value);
    if (rounded < 0 || rounded > 0xFFFFFF) {
        reportBadValue(key, store.read(key.name, key.defaultText), "which is no colour");
        return ColourValue(defaultNumber(key));
    }
    return ColourValue(rounded);
}

float readPlacement(SettingsStore& store, const Key& key)
{
    const double value = readNumber(store, key).value_or(defaultNumber(key));
    const double limit = double(std::numeric_limits<float>::max());
    return float(std::clamp(value, -limit, limit));
}

QString readText(SettingsStore& store, const Key& key)
{
    return store.read(key.name, key.defaultText);
}

void writeCheck(SettingsStore& store, const Key& key, bool ticked)
{
    store.write(key.name, ticked ? QStringLiteral("1") : QStringLiteral("0"));
}

void writeColour(SettingsStore& store, const Key& key, ColourValue colour)
{
    store.write(key.name, QString::number(colour));
}

void writePlacement(SettingsStore& store, const Key& key, float twips)
{
    store.write(key.name, QString::number(qint64(std::llround(double(twips)))));
}

void writeText(SettingsStore& store, const Key& key, const QString& text)
{
    store.write(key.name, text);
}

} // namespace qmbbd
