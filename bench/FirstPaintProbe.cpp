// Linked into a Qt program beside its own main(): prints the time from the
// process's start to the first paint of a top-level window, then ends the
// event loop so the program closes as it normally would.
//
// The start is ORVELLA_BENCH_T0 (CLOCK_MONOTONIC nanoseconds, set by the
// launcher just before it starts the process); without it, the start time
// the kernel keeps in /proc/self/stat, which is only as fine as a clock tick.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace
{
double NowMs(clockid_t Clock)
{
    timespec Now{};
    clock_gettime(Clock, &Now);
    return Now.tv_sec * 1e3 + Now.tv_nsec / 1e6;
}

double MsSinceStart()
{
    if (const char *T0 = std::getenv("ORVELLA_BENCH_T0"))
        return NowMs(CLOCK_MONOTONIC) - std::strtod(T0, nullptr) / 1e6;
    std::ifstream Stat("/proc/self/stat");
    std::string Text((std::istreambuf_iterator<char>(Stat)), std::istreambuf_iterator<char>());
    // Field 22 counts from boot; the name in field 2 may hold blanks, so count after ')'.
    std::istringstream Fields(Text.substr(Text.rfind(')') + 2));
    std::string Field;
    for (int Index = 3; Index <= 22 && Fields >> Field; ++Index)
    {
    }
    const double StartMs = std::stod(Field) * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK));
    return NowMs(CLOCK_BOOTTIME) - StartMs;
}

class TFirstPaintProbe : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (!FSeen && Event->type() == QEvent::Paint && Watched->isWidgetType() &&
            static_cast<QWidget *>(Watched)->isWindow())
        {
            FSeen = true;
            std::printf("first_paint_ms %.3f\n", MsSinceStart());
            std::fflush(stdout);
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        }
        return false;
    }

private:
    bool FSeen = false;
};

void InstallFirstPaintProbe()
{
    QCoreApplication *Application = QCoreApplication::instance();
    Application->installEventFilter(new TFirstPaintProbe(Application));
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallFirstPaintProbe)
