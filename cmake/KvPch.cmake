# Precompiled headers: most of a unit's compile time goes into parsing Qt's headers, so each
# layer library parses the Qt headers its units share once. A precompiled header only serves
# units compiled with the same flags and Qt module macros, hence one list per kind of layer.
set(KV_PCH_CORE
    <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject> <QString>
    <QStringList> <QVariant> <algorithm> <cmath> <cstdint> <functional> <memory> <optional>
    <vector>)
set(KV_PCH_WIDGETS ${KV_PCH_CORE}
    <QApplication> <QCheckBox> <QComboBox> <QDialog> <QFont> <QHeaderView> <QKeyEvent> <QLabel>
    <QLineEdit> <QMouseEvent> <QPainter> <QPointer> <QPushButton> <QTableView> <QTimer> <QWidget>)
# Tests add Qt Test; with Qt's widget module linked <QTest> brings the widget test helpers.
set(KV_PCH_TEST_CORE ${KV_PCH_CORE} <QSignalSpy> <QTemporaryDir> <QTest>)
set(KV_PCH_TEST_WIDGETS ${KV_PCH_WIDGETS} <QSignalSpy> <QTemporaryDir> <QTest>)
