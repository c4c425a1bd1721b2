// Qt
#include <QRadioButton>
#include <QSettings>
#include <QTest>

// std
#include <memory>

// Local
#include "mainwindow.h"
#include "settings.h"
#include "testsupport.h"

namespace {

const QString LogPrefix = QStringLiteral("[Plorvex] ");

// The window's log lines, while a LogCapture lives.
QStringList *capturedLines = nullptr;

void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (capturedLines && message.startsWith(LogPrefix))
        capturedLines->append(message.mid(LogPrefix.size()));
}

class LogCapture
{
public:
    LogCapture()
        : m_previous(qInstallMessageHandler(captureMessage))
    {
        capturedLines = &m_lines;
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        capturedLines = nullptr;
    }
    QStringList lines() const { return m_lines; }

private:
    QtMessageHandler m_previous;
    QStringList m_lines;
};

// The raw store, for values and absences the window itself never writes.
const QString Organization = QStringLiteral("Vestrabel");
const QString Application = QStringLiteral("Quandrel");
const QString BackfaceKey = QStringLiteral("backfaceMode");

QRadioButton *radio(const MainWindow &window, const char *name)
{
    return window.findChild<QRadioButton *>(QLatin1String(name));
}

QRadioButton *normalRadio(const MainWindow &window)
{
    return radio(window, "radioSimBackface");
}

QRadioButton *upsideDownRadio(const MainWindow &window)
{
    return radio(window, "radioSimBackfaceUpsideDown");
}

} // namespace

class TestBackfaceOptions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void startsFromStoredValue_data();
    void startsFromStoredValue();
    void clicks_data();
    void clicks();

private:
    std::unique_ptr<TestSupport::IsolatedUserData> m_user;
};

void TestBackfaceOptions::initTestCase()
{
    m_user = std::make_unique<TestSupport::IsolatedUserData>();
}

void TestBackfaceOptions::init()
{
    QSettings(Organization, Application).clear();
}

void TestBackfaceOptions::startsFromStoredValue_data()
{
    QTest::addColumn<QVariant>("stored"); // invalid: key absent
    QTest::addColumn<bool>("normalChecked");
    QTest::addColumn<bool>("upsideDownChecked");
    QTest::addColumn<bool>("simulate");

    QTest::newRow("absent") << QVariant() << false << false << false;
    QTest::newRow("off") << QVariant(0) << false << false << false;
    QTest::newRow("normal") << QVariant(1) << true << false << true;
    QTest::newRow("upside down") << QVariant(2) << false << true << true;
    // Not a mode the window writes: no radio, but the store still asks for a backside.
    QTest::newRow("unknown number") << QVariant(3) << false << false << true;
    QTest::newRow("not a number") << QVariant(QStringLiteral("abc")) << false << false << false;
    // Outside int: read as off, never cut down to 1, 2 or some other mode.
    QTest::newRow("beyond int, low bits 2")
        << QVariant(Q_INT64_C(4294967298)) << false << false << false;
    QTest::newRow("below int, low bits 1")
        << QVariant(Q_INT64_C(-4294967295)) << false << false << false;
    QTest::newRow("far beyond int") << QVariant(Q_INT64_C(99999999999)) << false << false << false;
}

void TestBackfaceOptions::startsFromStoredValue()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, normalChecked);
    QFETCH(bool, upsideDownChecked);
    QFETCH(bool, simulate);

    if (stored.isValid())
        QSettings(Organization, Application).setValue(BackfaceKey, stored);

    LogCapture log;
    MainWindow window;
    QCOMPARE(normalRadio(window)->isChecked(), normalChecked);
    QCOMPARE(upsideDownRadio(window)->isChecked(), upsideDownChecked);
    // Restoring a back-face radio must not uncheck its auto-exclusive siblings.
    QVERIFY(radio(window, "radioSpin")->isChecked());
    QCOMPARE(window.simulateBacksideEnabled(), simulate);
    QCOMPARE(log.lines(), QStringList());
    // Nothing is written at start: the stored value, or its absence, stays as it was.
    QCOMPARE(QSettings(Organization, Application).value(BackfaceKey), stored);
}

void TestBackfaceOptions::clicks_data()
{
    QTest::addColumn<int>("before"); // stored at start, so the window starts in that state
    QTest::addColumn<QString>("clicked"); // "normal" or "upside down"
    QTest::addColumn<int>("stored");
    QTest::addColumn<QStringList>("logLines");
    QTest::addColumn<bool>("normalChecked");
    QTest::addColumn<bool>("upsideDownChecked");

    const QString normal = QStringLiteral("normal");
    const QString upsideDown = QStringLiteral("upside down");
    const QStringList logNormal { QStringLiteral("Backside mode: Normal") };
    const QStringList logUpsideDown { QStringLiteral("Backside mode: Upside-down") };
    const QStringList logOff { QStringLiteral("Backside mode: OFF") };

    QTest::newRow("off, click normal") << 0 << normal << 1 << logNormal << true << false;
    QTest::newRow("off, click upside down")
        << 0 << upsideDown << 2 << logUpsideDown << false << true;
    QTest::newRow("normal, click normal") << 1 << normal << 0 << logOff << false << false;
    QTest::newRow("upside down, click upside down")
        << 2 << upsideDown << 0 << logOff << false << false;
    // Switching logs once, for the new mode; the handler of the radio turned off stays quiet.
    QTest::newRow("upside down, click normal") << 2 << normal << 1 << logNormal << true << false;
    QTest::newRow("normal, click upside down")
        << 1 << upsideDown << 2 << logUpsideDown << false << true;
    // A value the window never writes is replaced at the first click.
    QTest::newRow("unknown number, click normal") << 3 << normal << 1 << logNormal << true << false;
}

void TestBackfaceOptions::clicks()
{
    QFETCH(int, before);
    QFETCH(QString, clicked);
    QFETCH(int, stored);
    QFETCH(QStringList, logLines);
    QFETCH(bool, normalChecked);
    QFETCH(bool, upsideDownChecked);

    Settings::setBackfaceMode(before);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QRadioButton *target
        = clicked == QLatin1String("normal") ? normalRadio(window) : upsideDownRadio(window);

    LogCapture log;
    QTest::mouseClick(target, Qt::LeftButton);
    QCOMPARE(log.lines(), logLines);
    QCOMPARE(Settings::backfaceMode(), stored);
    QCOMPARE(normalRadio(window)->isChecked(), normalChecked);
    QCOMPARE(upsideDownRadio(window)->isChecked(), upsideDownChecked);
    QVERIFY(radio(window, "radioSpin")->isChecked());

    // The radios answer before the store does.
    Settings::setBackfaceMode(Settings::BackfaceOff);
    QCOMPARE(window.simulateBacksideEnabled(), normalChecked || upsideDownChecked);
}

QTEST_MAIN(TestBackfaceOptions)
#include "tst_backfaceoptions.moc"
