/*
 * Builds and reads attributes of ODBC connection texts. odbcBraced wraps a value in braces,
 * doubling each "}" inside it. odbcAttribute walks the "name=value;" pairs from left to right,
 * undoing that quoting, and returns the value of the first pair whose name matches.
 */
#include "platform/db/OdbcText.h"

QString odbcBraced(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

QString odbcAttribute(const QString &text, const QString &key)
{
    int i = 0;
    const int n = text.size();
    while (i < n) {
        // With no "=" left the walk ends, so trailing text without one is ignored and the result
        // is empty.
        const int eq = text.indexOf(QLatin1Char('='), i);
        if (eq < 0)
            break;
        const QString name = text.mid(i, eq - i).trimmed();
        QString value;
        int j = eq + 1;
        if (j < n && text.at(j) == QLatin1Char('{')) {
            ++j;
            while (j < n) {
                if (text.at(j) == QLatin1Char('}')) {
                    // Inside braces "}}" stands for one "}" and a lone "}" closes the value: for
                    // "PWD={a}}b};X=1" the value read is "a}b" and the walk goes on at "X".
                    if (j + 1 < n && text.at(j + 1) == QLatin1Char('}')) {
                        value += QLatin1Char('}');
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += text.at(j++);
            }
            // Anything between the closing brace and the next ";" is skipped.
            const int semi = text.indexOf(QLatin1Char(';'), j);
            j = semi < 0 ? n : semi + 1;
        } else {
            const int semi = text.indexOf(QLatin1Char(';'), j);
            value = text.mid(j, (semi < 0 ? n : semi) - j);
            j = semi < 0 ? n : semi + 1;
        }
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return value;
        i = j;
    }
    return {};
}
