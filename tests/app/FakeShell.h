#pragma once

#include "app/Shell.h"

#include <QByteArrayList>

// Remembers every address it is handed, and takes it or not as told.
class TFakeShell : public TShell
{
public:
    QByteArrayList Opened;
    bool Takes = true; // false: no program on the system takes an address
    void Open(QWidget *, const QByteArray &Address, std::function<void()> Failed) override
    {
        Opened << Address;
        if (!Takes)
            Failed();
    }
};
