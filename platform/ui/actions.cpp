/*
 * Builds scoped QActions and adjusts how keys reach form controls. makeAction creates an action
 * owned by and scoped to a widget, and setShownShortcut writes a key into a menu caption without
 * binding it. Two event filters change key handling. guardEditingKeys installs one that accepts
 * ShortcutOverride for editing keys on enabled, writable editors, so window shortcuts on those
 * keys do not fire there. pressOnEnter installs one that turns Enter into a click. A dynamic
 * property on the widget marks each installation, so repeated calls add one filter per widget, and
 * each filter is a child of the widget it watches.
 */
#include "platform/ui/actions.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace ui {

namespace {

// Controls not listed here, buttons and combo boxes included, count as writable, so the guard
// decides for them by enabled state and key alone.
bool isReadOnly(QObject* object) {
    if (auto* line = qobject_cast<QLineEdit*>(object)) {
        return line->isReadOnly();
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(object)) {
        return plain->isReadOnly();
    }
    if (auto* rich = qobject_cast<QTextEdit*>(object)) {
        return rich->isReadOnly();
    }
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(object)) {
        return spin->isReadOnly();
    }
    return false;
}

bool isEditingKey(const QKeyEvent* key) {
    // Shift and the keypad flag are dropped before the test, so Shift+Left or keypad Enter still
    // count as editing keys, while Ctrl+Del or Alt+Up leave the key to the shortcut.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (mods != Qt::NoModifier) {
        return false;
    }
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Insert:
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Space:
            return true;
        default:
            return false;
    }
}

class EditingKeyGuard : public QObject {
  public:
    explicit EditingKeyGuard(QObject* parent) : QObject(parent) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only ShortcutOverride matters here: Qt sends it to the focus widget before matching
        // shortcuts, and returning false lets the shortcut proceed.
        if (event->type() != QEvent::ShortcutOverride) {
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || !widget->isEnabled() || isReadOnly(watched) ||
            !isEditingKey(key)) {
            return false;
        }
        // Accepting the override hands the key to the control instead of the shortcut.
        event->accept();
        return true;
    }
};

class EnterPresses : public QObject {
  public:
    explicit EnterPresses(QObject* parent) : QObject(parent) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        // Any modifier other than the keypad flag, Shift included, leaves Enter to normal
        // handling.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            mods != Qt::NoModifier) {
            return false;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(watched); button->isEnabled()) {
            button->click();
        }
        // The Enter press is consumed whether or not the button was enabled, so it does not reach
        // a dialog's default button.
        return true;
    }
};

}  // namespace

QAction* makeAction(QWidget* scope, const QString& name, const QString& caption,
                    const QKeySequence& key, std::function<void()> handler) {
    auto* action = new QAction(caption, scope);
    action->setObjectName(name);
    action->setToolTip(caption);
    action->setStatusTip(caption);
    if (!key.isEmpty()) {
        action->setShortcut(key);
        // Without this context the key would take Qt's default window-wide scope.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    if (scope != nullptr) {
        scope->addAction(action);
    }
    if (handler) {
        // The action is the connection's context, so the handler goes with the action; the
        // moved-in function lives inside the lambda.
        QObject::connect(action, &QAction::triggered, action, [h = std::move(handler)] { h(); });
    }
    return action;
}

void setShownShortcut(QAction* action, const QKeySequence& key) {
    QString text = action->text();
    // Anything after a tab is an earlier shown key and is cut first: "Save\tCtrl+S" given Ctrl+D
    // becomes "Save\tCtrl+D", and an empty key leaves "Save".
    const int tab = text.indexOf(QLatin1Char('\t'));
    if (tab >= 0) {
        text.truncate(tab);
    }
    const QString caption = text;
    if (!key.isEmpty()) {
        text += QLatin1Char('\t') + key.toString(QKeySequence::NativeText);
    }
    action->setText(text);
    action->setIconText(caption);  // toolbar buttons show the caption alone
}

void guardEditingKeys(QWidget* editor) {
    if (editor == nullptr) {
        return;
    }
    // One guard per control, owned by it.
    static const char* const kGuarded = "_fx_editing_key_guard";
    // The property makes repeated calls harmless: a second call returns before installing another
    // filter or recursing.
    if (editor->property(kGuarded).toBool()) {
        return;
    }
    editor->setProperty(kGuarded, true);
    editor->installEventFilter(new EditingKeyGuard(editor));
    // A combo box's own line edit receives the keys.
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && combo->lineEdit()) {
        guardEditingKeys(combo->lineEdit());
    }
    // A spin box's inner line edit is found as a child, so keys typed into it are guarded too.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor)) {
        if (auto* inner = spin->findChild<QLineEdit*>()) {
            guardEditingKeys(inner);
        }
    }
}

void setTabButton(QAbstractButton* button) {
    if (button == nullptr) {
        return;
    }
    // TabFocus makes the button reachable by Tab but not by a click.
    button->setFocusPolicy(Qt::TabFocus);
    pressOnEnter(button);
}

void pressOnEnter(QAbstractButton* button) {
    if (button == nullptr) {
        return;
    }
    static const char* const kPressed = "_fx_enter_presses";
    if (!button->property(kPressed).toBool()) {
        button->setProperty(kPressed, true);
        button->installEventFilter(new EnterPresses(button));
    }
}

}  // namespace ui
