/*
 * Builds a path editor from a line edit and a "..." tool button in a row with no margins. The
 * edit's textChanged is passed on as changed(), so typed, chosen and set text all signal. The
 * button calls browse(), which asks the subclass's askForPath() and puts any non-empty answer into
 * the edit.
 */
#include "platform/ui/PathEdit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

PathEdit::PathEdit(QWidget *parent) : QWidget(parent), edit_(new QLineEdit(this)), button_(new QToolButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(edit_);
    layout->addWidget(button_);
    button_->setText(QStringLiteral("..."));
    // The button takes no focus, and the widget's focus goes to the edit.
    button_->setFocusPolicy(Qt::NoFocus);
    setFocusProxy(edit_);
    setFocusPolicy(Qt::StrongFocus);
    connect(edit_, &QLineEdit::textChanged, this, [this] { emit changed(); });
    connect(button_, &QToolButton::clicked, this, [this] { browse(); });
}

QString PathEdit::text() const
{
    return edit_->text();
}

void PathEdit::setText(const QString &text)
{
    edit_->setText(text);
}

void PathEdit::browse()
{
    // Browsing starts at the current text, or at initialDir_ when the edit is empty. An empty
    // answer means the dialog was cancelled.
    const QString chosen = askForPath(text().isEmpty() ? initialDir_ : text());
    if (!chosen.isEmpty())
        setText(chosen);
}
