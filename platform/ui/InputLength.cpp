/*
 * Limits typed text through a validator owned by the edit and found again by its type, so the
 * limit can be read back, replaced or removed.
 */
#include "platform/ui/InputLength.h"

#include <QLineEdit>
#include <QValidator>

namespace {

// Refuses any edit that would make the text longer than the limit.
class LengthValidator : public QValidator
{
public:
    LengthValidator(int length, QObject *parent) : QValidator(parent), length_(length) {}
    // Counts UTF-16 units; a text exactly at the limit is still acceptable.
    State validate(QString &input, int &) const override { return input.size() <= length_ ? Acceptable : Invalid; }
    int length() const { return length_; }

private:
    int length_;
};

const LengthValidator *lengthValidatorOf(const QLineEdit *edit)
{
    return dynamic_cast<const LengthValidator *>(edit->validator());
}

} // namespace

void setMaxInputLength(QLineEdit *edit, int length)
{
    if (const LengthValidator *old = lengthValidatorOf(edit)) {
        // Detached before deletion so the edit never keeps a pointer to the deleted validator.
        edit->setValidator(nullptr);
        delete old;
    }
    // With 0 or less nothing is installed, which maxInputLength then reports as 0.
    if (length > 0)
        edit->setValidator(new LengthValidator(length, edit));
}

int maxInputLength(const QLineEdit *edit)
{
    const LengthValidator *v = lengthValidatorOf(edit);
    return v ? v->length() : 0;
}
