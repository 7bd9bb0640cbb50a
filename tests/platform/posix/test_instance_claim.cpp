#include "platform/InstanceClaim.h"
#include "platform/posix/PosixInstanceClaim.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <vector>

using namespace qmbbd;
using State = InstanceClaim::State;

namespace {

// The helper's exit code for each state.
int exitCodeOf(State state)
{
    return int(state);
}

// Another start claiming `location`, run through `wrapper` if given; its exit code is the state it found.
// `line` gets what it said.
int otherStart(const QString& location, QByteArray* line = nullptr, const QStringList& wrapper = {})
{
    QProcess helper;
    const QStringList command = wrapper + QStringList{QStringLiteral(CLAIM_HELPER), location};
    helper.start(command.first(), command.mid(1));
    if (!helper.waitForFinished(10000))
        return -1;
    if (line)
        *line = helper.readAllStandardError();
    return helper.exitStatus() == QProcess::NormalExit ? helper.exitCode() : -1;
}

// Another start that keeps its claim until killed; its output says "held", then one "forward" a request.
std::unique_ptr<QProcess> holdingStart(const QString& location)
{
    auto helper = std::make_unique<QProcess>();
    helper->start(QStringLiteral(CLAIM_HELPER), {location, QStringLiteral("hold")});
    return helper;
}

} // namespace

class InstanceClaimTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_location = m_dir->filePath(QStringLiteral("config/QM_BBD/qm-bbd.conf"));
    }

    void firstStartHoldsAndIsAskedForward()
    {
        const auto claim = claimInstance(m_location);
        QCOMPARE(claim->state(), State::Held);
        int requests = 0;
        QObject context;
        claim->onForwardRequest(&context, [&requests] { ++requests; });

        QCOMPARE(otherStart(m_location), exitCodeOf(State::HeldElsewhere));
        QTRY_COMPARE(requests, 1);
        QCOMPARE(otherStart(m_location), exitCodeOf(State::HeldElsewhere));
        QTRY_COMPARE(requests, 2);
    }

    void otherSettingsRunBeside_data()
    {
        QTest::addColumn<QString>("other");
        QTest::newRow("another section") << QStringLiteral("config/QM_BBD/qm-bbd-work.conf");
        QTest::newRow("another settings folder") << QStringLiteral("other/QM_BBD/qm-bbd.conf");
    }

    void otherSettingsRunBeside()
    {
        QFETCH(QString, other);
        const auto claim = claimInstance(m_location);
        QCOMPARE(claim->state(), State::Held);
        QCOMPARE(otherStart(m_dir->filePath(other)), exitCodeOf(State::Held));
    }

    void claimEndsWithItsHolder()
    {
        auto claim = claimInstance(m_location);
        QCOMPARE(claim->state(), State::Held);
        claim.reset();
        QCOMPARE(otherStart(m_location), exitCodeOf(State::Held));
    }

    void killedHolderIsTakenOver()
    {
        const auto holder = holdingStart(m_location);
        QTRY_VERIFY(holder->canReadLine());
        QCOMPARE(holder->readLine(), QByteArray("held\n"));

        // The running one is asked forward, in another process too.
        {
            const auto second = claimInstance(m_location);
            QCOMPARE(second->state(), State::HeldElsewhere);
        }
        QTRY_VERIFY(holder->canReadLine());
        QCOMPARE(holder->readLine(), QByteArray("forward\n"));

        // Killed, it leaves its lock file behind, but no lock.
        ::kill(pid_t(holder->processId()), SIGKILL);
        QVERIFY(holder->waitForFinished(10000));
        QVERIFY(QFile::exists(m_location + QStringLiteral(".running")));
        const auto next = claimInstance(m_location);
        QCOMPARE(next->state(), State::Held);
    }

    // A start in a sandbox of its own: the lock names no process that start can see.
    void holderInAnotherPidNamespaceIsNamed()
    {
        const QStringList sandbox{QStringLiteral("unshare"), QStringLiteral("-Urpf"), QStringLiteral("--kill-child")};
        QProcess probe;
        probe.start(sandbox.first(), sandbox.mid(1) + QStringList{QStringLiteral("true")});
        if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            QSKIP("unshare -Urpf is unavailable here: no PID namespace to start in");

        const auto holder = holdingStart(m_location);
        QTRY_VERIFY(holder->canReadLine());
        QCOMPARE(holder->readLine(), QByteArray("held\n"));

        QByteArray line;
        QCOMPARE(otherStart(m_location, &line, sandbox), exitCodeOf(State::HeldOutOfReach));
        QVERIFY2(line.contains("runs in another PID namespace; not brought forward"), line.constData());
        // Still exactly one clock: the holder runs on, unasked.
        QTest::qWait(200);
        QCOMPARE(holder->state(), QProcess::Running);
        QVERIFY(!holder->canReadLine());

        // Seen from outside, the same two the other way round: the holder in the sandbox is asked.
        holder->kill();
        QVERIFY(holder->waitForFinished(10000));
        QProcess sandboxed;
        sandboxed.start(sandbox.first(), sandbox.mid(1) + QStringList{QStringLiteral(CLAIM_HELPER), m_location,
                                                                      QStringLiteral("hold")});
        QTRY_VERIFY(sandboxed.canReadLine());
        QCOMPARE(sandboxed.readLine(), QByteArray("held\n"));
        QCOMPARE(otherStart(m_location), exitCodeOf(State::HeldElsewhere));
        QTRY_VERIFY(sandboxed.canReadLine());
        QCOMPARE(sandboxed.readLine(), QByteArray("forward\n"));
        sandboxed.kill();
        QVERIFY(sandboxed.waitForFinished(10000));
    }

    void endedHolderIsReplaced_data()
    {
        QTest::addColumn<bool>("reaped");
        QTest::newRow("reaped by its parent") << true;
        QTest::newRow("not yet reaped") << false;
    }

    // The holder ends between the refusal of the lock and the question: this start becomes the clock.
    void endedHolderIsReplaced()
    {
        QFETCH(bool, reaped);
        const auto holder = holdingStart(m_location);
        QTRY_VERIFY(holder->canReadLine());
        QCOMPARE(holder->readLine(), QByteArray("held\n"));
        const auto holderPid = pid_t(holder->processId());

        int asked = 0;
        const auto claim = posix::claimInstance(m_location, [&](pid_t pid) {
            if (asked++ > 0)
                return;
            QCOMPARE(pid, holderPid);
            ::kill(pid, SIGKILL);
            if (reaped) {
                QVERIFY(holder->waitForFinished(10000));
            } else {
                // Ended, its lock gone, but still a process the signal reaches.
                siginfo_t info = {};
                QCOMPARE(::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT), 0);
            }
        });
        QCOMPARE(asked, 1);
        QCOMPARE(claim->state(), State::Held);
        QCOMPARE(otherStart(m_location), exitCodeOf(State::HeldElsewhere));
        if (!reaped)
            QVERIFY(holder->waitForFinished(10000));
    }

    void startsAtOnceLeaveOneHolder()
    {
        std::vector<std::unique_ptr<QProcess>> starts;
        for (int i = 0; i < 6; ++i)
            starts.push_back(holdingStart(m_location));
        for (const auto& start : starts)
            QVERIFY(start->waitForStarted(10000));
        // Every start but the holder ends, as the second start of a clock does.
        QTRY_COMPARE_WITH_TIMEOUT(std::count_if(starts.begin(), starts.end(),
                                                [](const auto& start) {
                                                    return start->state() == QProcess::NotRunning;
                                                }),
                                  qsizetype(starts.size() - 1), 20000);
        int held = 0;
        for (const auto& start : starts) {
            if (start->state() != QProcess::NotRunning) {
                QTRY_VERIFY(start->canReadLine());
                QCOMPARE(start->readLine(), QByteArray("held\n"));
                ++held;
            } else {
                QCOMPARE(start->exitCode(), exitCodeOf(State::HeldElsewhere));
            }
        }
        QCOMPARE(held, 1);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_location;
};

QTEST_GUILESS_MAIN(InstanceClaimTest)
#include "test_instance_claim.moc"
