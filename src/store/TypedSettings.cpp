#include "store/TypedSettings.h"

#include "platform/Report.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace qmbbd {

namespace {

void reportBadValue(const Key& key, const QString& stored, const char* why)
{
    reportFailure(QStringLiteral("settings key \"%1\" holds %2, %3; using %4")
                      .arg(key.name, quotedForReport(stored), QLatin1String(why), key.defaultText));
}

// A number in the regional format or the C format, surrounding spaces allowed; nullopt when the text
// is no finite number.
std::optional<double> parseNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Written without thousands separators, so a separator means the text is in the other format.
    QLocale regional;
    regional.setNumberOptions(regional.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    double value = regional.toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The stored text as a number; the key's default (through the same conversion) when it is no number.
double numberOrDefault(const Key& key, const QString& stored)
{
    if (const std::optional<double> value = parseNumber(stored))
        return *value;
    reportBadValue(key, stored, "which is no number");
    return parseNumber(key.defaultText).value_or(0);
}

double readNumber(SettingsStore& store, const Key& key)
{
    return numberOrDefault(key, store.read(key.name, key.defaultText));
}

// Whole numbers round half to even, as the platform's own text-to-integer conversion does.
template <typename Integer>
double toIntegerRange(double value)
{
    return std::clamp(std::nearbyint(value), double(std::numeric_limits<Integer>::min()),
                      double(std::numeric_limits<Integer>::max()));
}

} // namespace

bool readCheck(SettingsStore& store, const Key& key)
{
    return toIntegerRange<qint16>(readNumber(store, key)) == 1;
}

ColourValue readColour(SettingsStore& store, const Key& key)
{
    const QString stored = store.read(key.name, key.defaultText);
    // The "&H0000FF00&" form the colours window shows is taken too.
    static const QRegularExpression hexForm(QStringLiteral("^\\s*&H[0-9A-F]{1,8}&?\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (hexForm.match(stored).hasMatch()) {
        if (const std::optional<ColourValue> colour = parseColourText(stored.trimmed()))
            return *colour;
    }
    const double value = toIntegerRange<qint32>(numberOrDefault(key, stored));
    if (value >= 0 && value <= 0xFFFFFF)
        return ColourValue(value);
    // A signed 32-bit value outside 0..0xFFFFFF names no colour this program can show.
    reportBadValue(key, stored, "which is no colour");
    return ColourValue(toIntegerRange<qint32>(parseNumber(key.defaultText).value_or(0)));
}

float readPlacement(SettingsStore& store, const Key& key)
{
    return float(std::clamp(readNumber(store, key), -maxPlacementTwips, maxPlacementTwips));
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
    double whole = std::clamp(std::nearbyint(double(twips)), -maxPlacementTwips, maxPlacementTwips);
    if (std::isnan(whole))
        whole = 0;
    store.write(key.name, QString::number(qint64(whole)));
}

void writeText(SettingsStore& store, const Key& key, const QString& text)
{
    store.write(key.name, text);
}

} // namespace qmbbd
