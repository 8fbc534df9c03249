// The peer of the program's start-up: a plain window of the same size. With
// the argument "label" it also shows one line of text, which is the first
// point where Qt loads its font database. Built a second time with the
// network layer, set up as the program's main() does.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#ifdef ORVELLA_BENCH_CURL
#include "net/NetworkLayer.h"
#endif

#include <cstring>

int main(int argc, char *argv[])
{
#ifdef ORVELLA_BENCH_CURL
    const TNetworkLayer NetworkLayer;
    if (!NetworkLayer.Started())
        return 1;
#endif
    QApplication Application(argc, argv);
    QWidget Window;
    Window.setFixedSize(465, 280);
    if (argc > 1 && std::strcmp(argv[1], "label") == 0)
        (new QLabel(QStringLiteral("Введите ссылку на дневник"), &Window))->move(16, 16);
    Window.show();
    return QApplication::exec();
}
