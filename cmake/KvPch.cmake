# The precompiled header of the widget tests. A test of a form or a control parses most of Qt
# Widgets and Qt Test's widget helpers, which a shared precompiled header saves; GCC's cost of
# loading one (about 5 CPU-seconds here, for 200 MB) is more than a library unit or a Qt Core
# test parses, so those are compiled without.
set(KV_PCH_TEST_WIDGETS
    <QApplication> <QByteArray> <QCheckBox> <QComboBox> <QDateTime> <QDialog> <QDir> <QFile>
    <QFileInfo> <QFont> <QHash> <QHeaderView> <QKeyEvent> <QLabel> <QLineEdit> <QList>
    <QMouseEvent> <QObject> <QPainter> <QPointer> <QPushButton> <QSignalSpy> <QString>
    <QStringList> <QTableView> <QTemporaryDir> <QTest> <QTimer> <QVariant> <QWidget> <algorithm>
    <cmath> <cstdint> <functional> <memory> <optional> <vector>)
