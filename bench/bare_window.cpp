// The yardstick of start-up and memory: the least a Qt Widgets clock can be, one label showing the
// time and a timer that rewrites it once a second.
#include <QApplication>
#include <QLabel>
#include <QTime>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QLabel label;
    label.setWindowTitle(QStringLiteral("bare Qt window"));
    const auto show = [&label] { label.setText(QTime::currentTime().toString(Qt::TextDate)); };
    show();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &label, show);
    timer.start(1000);
    label.show();
    return app.exec();
}
