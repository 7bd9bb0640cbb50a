#include "platform/InstanceClaim.h"

#include <QCoreApplication>
#include <QTest>

using namespace qmbbd;
using State = InstanceClaim::State;

// The named mutex and event of the Windows claim; a second claim in the same process finds them as a
// second start does.
class InstanceClaimTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void laterClaimsHandOverToTheHolder()
    {
        const QString location = QStringLiteral("HKEY_CURRENT_USER\\Software\\QM_BBD\\claim-test-%1")
                                     .arg(QCoreApplication::applicationPid());
        auto first = claimInstance(location);
        QCOMPARE(first->state(), State::Held);
        int requests = 0;
        QObject context;
        first->onForwardRequest(&context, [&requests] { ++requests; });

        QCOMPARE(claimInstance(location)->state(), State::HeldElsewhere);
        QTRY_COMPARE(requests, 1);
        // Registry keys are named without regard to case: the same settings.
        QCOMPARE(claimInstance(location.toUpper())->state(), State::HeldElsewhere);
        QTRY_COMPARE(requests, 2);
        QCOMPARE(claimInstance(location + QStringLiteral("-work"))->state(), State::Held);

        first.reset();
        QCOMPARE(claimInstance(location)->state(), State::Held);
        QCOMPARE(requests, 2);
    }
};

QTEST_GUILESS_MAIN(InstanceClaimTest)
#include "test_instance_claim.moc"
