#pragma once

// Answering the program's real modal boxes from inside their own loops.

#include "support/QtPrinters.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

// Runs Answer on the next modal box of type T, from the loop that box runs.
// A box that has not opened within Limit ms is a failure (when Required);
// one that Answer leaves open is closed, so no test waits on a box forever.
// Deleting the timer it gives stops the wait.
template <class T>
QPointer<QTimer> WhenModal(std::function<void(T *)> Answer, int Limit = 5000, bool Required = true)
{
    auto *Timer = new QTimer;
    auto Waited = std::make_shared<int>(0);
    QObject::connect(Timer, &QTimer::timeout,
                     [Timer, Waited, Answer = std::move(Answer), Limit, Required]
                     {
                         *Waited += Timer->interval();
                         if (auto *Box = qobject_cast<T *>(QApplication::activeModalWidget()))
                         {
                             Timer->stop();
                             Timer->deleteLater();
                             QPointer<T> Open(Box);
                             Answer(Box);
                             if (Open && Open->isVisible())
                             {
                                 ADD_FAILURE() << "the box was left open";
                                 Open->close();
                             }
                         }
                         else if (*Waited >= Limit)
                         {
                             if (Required)
                                 ADD_FAILURE() << "no box opened";
                             Timer->stop();
                             Timer->deleteLater();
                         }
                     });
    Timer->start(10);
    return Timer;
}
