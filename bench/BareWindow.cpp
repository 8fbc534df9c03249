// The peer of the program's start-up: a plain window of the same size. With
// the argument "label" it also shows one line of text, which is the first
// point where Qt loads its font database.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char *argv[])
{
    QApplication Application(argc, argv);
    QWidget Window;
    Window.setFixedSize(465, 280);
    if (argc > 1 && std::strcmp(argv[1], "label") == 0)
        (new QLabel(QStringLiteral("Введите ссылку на дневник"), &Window))->move(16, 16);
    Window.show();
    return QApplication::exec();
}
