// What screen readers read of the windows: roles, pressable links, silent decorations.

#include "app/AccessiblePlus.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointingDevice>

#include <initializer_list>

namespace
{
// A label that shows the link cursor is one of the windows' links.
bool IsLink(const QObject *Object)
{
    const auto *Label = qobject_cast<const QLabel *>(Object);
    return Label && Label->cursor().shape() == Qt::PointingHandCursor;
}

// A picture without a description of its own says nothing that the names of
// the window and its controls do not.
bool IsDecoration(const QObject *Object)
{
    const auto *Label = qobject_cast<const QLabel *>(Object);
    return Label && Label->text().isEmpty() && !Label->pixmap().isNull() &&
           Label->accessibleDescription().isEmpty();
}

class TLinkAccessible : public QAccessibleWidget
{
public:
    explicit TLinkAccessible(QLabel *Label) : QAccessibleWidget(Label, QAccessible::Link) {}

    QString text(QAccessible::Text Kind) const override
    {
        if (Kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<QLabel *>(widget())->text();
        return QAccessibleWidget::text(Kind);
    }

    QStringList actionNames() const override { return {pressAction()}; }

    // Pressing is a left click on the label, so the window's own click
    // handling runs, and it is refused where a click would not reach.
    void doAction(const QString &Action) override
    {
        if (Action != pressAction())
            return;
        QWidget *Label = widget();
        if (!Label->isVisible() || !Label->isEnabled())
            return;
        QWidget *Modal = QApplication::activeModalWidget();
        if (Modal && Modal != Label->window() && !Modal->isAncestorOf(Label))
            return;
        const QPointF Inside = QRectF(Label->rect()).center();
        const QPointF Global = Label->mapToGlobal(Inside);
        for (QEvent::Type Type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        {
            QMouseEvent Click(Type, Inside, Global, Qt::LeftButton,
                              Type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(Label, &Click);
        }
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

// A window whose list of children leaves the decorations out.
class TWindowAccessible : public QAccessibleWidget
{
public:
    TWindowAccessible(QWidget *Window, QAccessible::Role Role) : QAccessibleWidget(Window, Role) {}

    int childCount() const override { return static_cast<int>(Shown().size()); }

    QAccessibleInterface *child(int Index) const override
    {
        const QList<QAccessibleInterface *> Children = Shown();
        return Index >= 0 && Index < Children.size() ? Children[Index] : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *Child) const override
    {
        return static_cast<int>(Shown().indexOf(const_cast<QAccessibleInterface *>(Child)));
    }

    QAccessibleInterface *childAt(int X, int Y) const override
    {
        QAccessibleInterface *Found = QAccessibleWidget::childAt(X, Y);
        return Found && IsDecoration(Found->object()) ? nullptr : Found;
    }

private:
    QList<QAccessibleInterface *> Shown() const
    {
        QList<QAccessibleInterface *> Children;
        for (int Index = 0; Index < QAccessibleWidget::childCount(); ++Index)
        {
            QAccessibleInterface *Child = QAccessibleWidget::child(Index);
            if (Child && !IsDecoration(Child->object()))
                Children.append(Child);
        }
        return Children;
    }
};

QAccessibleInterface *Factory(const QString &ClassName, QObject *Object)
{
    if (!Object || !Object->isWidgetType())
        return nullptr;
    auto *Widget = static_cast<QWidget *>(Object);
    // A plain top-level widget reads as a filler; the main window is a window.
    if (ClassName == QLatin1String("TMainForm") || ClassName == QLatin1String("TDownloadsForm"))
        return new TWindowAccessible(Widget, QAccessible::Window);
    if (ClassName == QLatin1String("TAboutForm"))
        return new TWindowAccessible(Widget, QAccessible::Dialog);
    if (ClassName == QLatin1String("QLabel") && IsLink(Object))
        return new TLinkAccessible(static_cast<QLabel *>(Widget));
    return nullptr;
}
} // namespace

void InstallAccessibility()
{
    static const bool Installed = []
    {
        QAccessible::installFactory(Factory);
        return true;
    }();
    Q_UNUSED(Installed);
}
