// How a typed line becomes a program and its arguments on POSIX systems.
#include "platform/posix/PosixCommandLine.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <wordexp.h>

namespace qmbbd::posix {

namespace {

const QString noSuchFile = QStringLiteral("no such file");

bool isNameStart(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_');
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// Whether the parameter expansion whose name starts at `from` (just after "${") is ${NAME=word},
// ${NAME:=word}, ${NAME?word} or ${NAME:?word}. wordexp carries these out itself: the first pair sets
// the variable in this program, the second writes to its standard error.
bool assignsOrFails(const QString& line, qsizetype from)
{
    qsizetype at = from;
    if (at < line.size() && isNameStart(line.at(at))) {
        while (at < line.size() && isNameChar(line.at(at)))
            ++at;
    } else if (at < line.size() && line.at(at).isDigit()) {
        while (at < line.size() && line.at(at).isDigit())
            ++at;
    } else if (at < line.size() && QStringLiteral("@*#?-$!").contains(line.at(at))) {
        ++at;
    } else {
        return false;
    }
    if (at < line.size() && line.at(at) == QLatin1Char(':'))
        ++at;
    return at < line.size() && (line.at(at) == QLatin1Char('=') || line.at(at) == QLatin1Char('?'));
}

enum class Quoting { closed, singleOpen, doubleOpen, backslashAtEnd, needsShell };

// A walk over the quoting of `line`, for what wordexp does not tell: which quote is left open, and the
// expansions it would carry out in this program itself.
Quoting scanQuoting(const QString& line)
{
    bool inDouble = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('\\')) {
            if (i + 1 == line.size())
                return Quoting::backslashAtEnd;
            ++i;
        } else if (c == QLatin1Char('\'') && !inDouble) {
            i = line.indexOf(QLatin1Char('\''), i + 1);
            if (i < 0)
                return Quoting::singleOpen;
        } else if (c == QLatin1Char('"')) {
            inDouble = !inDouble;
        } else if (c == QLatin1Char('$') && line.mid(i + 1, 1) == QLatin1String("{") &&
                   assignsOrFails(line, i + 2)) {
            return Quoting::needsShell;
        }
    }
    return inDouble ? Quoting::doubleOpen : Quoting::closed;
}

QString syntaxProblem(Quoting quoting)
{
    switch (quoting) {
    case Quoting::singleOpen:
        return QStringLiteral("a single quote (') is not closed");
    case Quoting::doubleOpen:
        return QStringLiteral("a double quote (\") is not closed");
    case Quoting::backslashAtEnd:
        return QStringLiteral("it ends in a backslash");
    default:
        return QStringLiteral("a ${…} or $((…)) that cannot be expanded");
    }
}

CommandCheck needsShell(const QString& line)
{
    return {{}, {}, QStringLiteral("needs a shell"), QStringLiteral("sh -c ") + shellQuoted(line)};
}

// The words of `line`, or why there are none.
CommandCheck split(const QString& line)
{
    if (line.contains(QChar(0)))
        return {{}, {}, QStringLiteral("it contains a NUL character"), {}};
    const Quoting quoting = scanQuoting(line);
    if (quoting == Quoting::needsShell)
        return needsShell(line);

    // No WRDE_UNDEF: an unset variable expands to nothing, as in the shell. WRDE_NOCMD refuses $(...)
    // and backquotes, which only a shell can run.
    wordexp_t expanded{};
    const QByteArray native = line.toLocal8Bit();
    switch (::wordexp(native.constData(), &expanded, WRDE_NOCMD)) {
    case 0:
        break;
    case WRDE_BADCHAR: // an unquoted | & ; < > ( ) { } or line break
    case WRDE_CMDSUB:
        return needsShell(line);
    case WRDE_SYNTAX:
        return {{}, {}, syntaxProblem(quoting), {}};
    default:
        ::wordfree(&expanded);
        return {{}, {}, QStringLiteral("cannot split it (out of memory)"), {}};
    }
    CommandCheck result;
    for (std::size_t i = 0; i < expanded.we_wordc; ++i)
        result.words.append(QString::fromLocal8Bit(expanded.we_wordv[i]));
    ::wordfree(&expanded);

    if (result.words.isEmpty()) {
        result.problem = line.trimmed().isEmpty() ? QStringLiteral("the command line is empty")
                                                  : QStringLiteral("it expands to nothing");
    } else if (result.words.constFirst().isEmpty()) {
        result = {{}, {}, QStringLiteral("the program name is empty"), {}};
    }
    return result;
}

// What stands in the way of executing `path`, or an empty text.
QString obstacle(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info = {};
    if (::stat(native.constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? noSuchFile : errnoText(errno);
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("a folder");
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("not a regular file");
    if (::access(native.constData(), X_OK) != 0)
        return QStringLiteral("not executable");
    return {};
}

// The search of execvp: a name with a slash is taken as it stands, any other is looked for in each
// folder of the search path (an empty entry is the current folder), the first executable file winning.
// Fills in `check.program` and, when it cannot run, `check.problem`.
void resolve(CommandCheck& check, const QByteArray& searchPath)
{
    const QString& name = check.words.constFirst();
    if (name.contains(QLatin1Char('/'))) {
        check.program = name;
        check.problem = obstacle(name);
        return;
    }
    const QString folders =
        searchPath.isNull() ? QStringLiteral("/bin:/usr/bin") : QFile::decodeName(searchPath);
    for (const QString& folder : folders.split(QLatin1Char(':'))) {
        const QString candidate = (folder.isEmpty() ? QStringLiteral(".") : folder) + QLatin1Char('/') + name;
        const QString why = obstacle(candidate);
        if (why.isEmpty()) {
            check = {check.words, candidate, {}, {}};
            return;
        }
        // As execvp: a file found that cannot run explains the failure better than "not found".
        if (check.problem.isEmpty() && why != noSuchFile)
            check = {check.words, candidate, why, {}};
    }
    if (check.problem.isEmpty())
        check.problem = QStringLiteral("not found on PATH");
}

} // namespace

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString shellQuoted(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

CommandCheck checkCommandLine(const QString& line, const QByteArray& searchPath)
{
    CommandCheck check = split(line);
    if (check.canStart())
        resolve(check, searchPath);
    return check;
}

} // namespace qmbbd::posix
