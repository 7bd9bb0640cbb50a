/*
 * Puts the launcher's check of a command line into words and keeps a box's hint in step with its
 * text, checking once at the start and again at each change.
 */
#include "platform/kit/CommandHint.h"

#include "platform/Launcher.h"
#include "platform/kit/Accessibility.h"

#include <QLineEdit>

namespace qmbbd {

QString commandHint(const CommandCheck& check)
{
    if (check.words.isEmpty()) {
        if (check.canStart())
            return QStringLiteral("runs as typed: ") + check.program;
        QString hint = QStringLiteral("cannot run: ") + check.problem;
        if (!check.fix.isEmpty())
            hint += QStringLiteral("\nwrite: ") + check.fix;
        return hint;
    }
    QStringList lines{QStringLiteral("program: ") + (check.canStart() ? check.program : check.reason())};
    for (qsizetype i = 1; i < check.words.size(); ++i) {
        // The number is put in first, so a word that itself holds %1 or %2 is shown as it is.
        const QString& word = check.words.at(i);
        // An empty argument is one all the same, and would not show.
        lines.append(
            QStringLiteral("argument %1: %2").arg(i).arg(word.isEmpty() ? QStringLiteral("(empty)") : word));
    }
    return lines.join(QLatin1Char('\n'));
}

void showCommandHint(QLineEdit* box, const Launcher& launcher)
{
    // The launcher is held by reference and must outlive the box; the connection ends with the
    // box.
    const auto update = [box, &launcher] { setHint(box, commandHint(launcher.check(box->text()))); };
    update();
    QObject::connect(box, &QLineEdit::textChanged, box, update);
}

} // namespace qmbbd
