#pragma once

#include <QString>
#include <Qt>

// One column of a data grid: which field it shows and how. The grid's list of these is the
// truth its header and cells follow.
struct GridColumn
{
    QString fieldName;
    QString title; // header caption
    Qt::Alignment titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool titleBold = false;
    int width = 64; // pixels
    bool visible = true;
    Qt::Alignment alignment = {}; // cells; empty = the field's own alignment
    bool readOnly = false;
};
