/*
 * Lets the browse button pick an existing file, turning the stored "description|patterns" filter
 * into Qt's form before each dialog.
 */
#include "platform/ui/FileNameEdit.h"

#include "platform/ui/DialogService.h"

#include <QRegularExpression>
#include <QStringList>

FileNameEdit::FileNameEdit(QWidget *parent) : PathEdit(parent) {}

QString FileNameEdit::qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    QStringList entries;
    // Parts are read in pairs, so a trailing description without patterns is dropped: "A|*.a|B"
    // yields only "A (*.a)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString &p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns << (p.trimmed() == QLatin1String("*.*") ? QStringLiteral("*") : p.trimmed());
        QString description = parts[i];
        // "All files (*.*)" loses its "(*.*)" here, so with pattern "*.*" it becomes "All files
        // (*)" rather than "All files (*.*) (*)".
        description.remove(trailingPatterns);
        entries << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

QString FileNameEdit::askForPath(const QString &startPath)
{
    return DialogService::instance().chooseFile(dialogTitle(), startPath, qtFilter(filter_));
}
