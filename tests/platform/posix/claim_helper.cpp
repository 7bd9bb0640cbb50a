// A start of its own for the claim tests: claims the settings at argv[1] and exits with the state
// (0 held, 1 held elsewhere, 2 held out of reach, 3 unguarded). With "hold" a held claim is kept until the
// process is killed, and each request to come forward prints "forward".
#include "platform/InstanceClaim.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 9;
    const auto claim = qmbbd::claimInstance(QString::fromLocal8Bit(argv[1]));
    const auto state = claim->state();
    if (argc < 3 || state != qmbbd::InstanceClaim::State::Held)
        return int(state);
    claim->onForwardRequest(&app, [] {
        std::puts("forward");
        std::fflush(stdout);
    });
    std::puts("held");
    std::fflush(stdout);
    return app.exec();
}
