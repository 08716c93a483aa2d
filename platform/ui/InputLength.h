#pragma once

class QLineEdit;

// Limits what the user may type into `edit` to `length` characters; 0 removes the limit. Text
// the program sets is never cut (QLineEdit::setMaxLength would cut it), so a longer value read
// from settings survives until the user edits it.
void setMaxInputLength(QLineEdit *edit, int length);
// The limit set above; 0 for none.
int maxInputLength(const QLineEdit *edit);
