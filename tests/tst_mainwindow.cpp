/*
 * Checks the widgets MainWindow builds: its frame, each spin box's range, step, value and affixes,
 * combo items, texts and style sheets, the order of items in each layout, the start state, and the
 * rules that enable or disable mode radios and parameter controls as radios are checked. init
 * clears the settings store named by the fixed organisation and application strings and then
 * builds a fresh window, and cleanup destroys it, so no test sees another's check states or stored
 * values. Widgets are found by object name through findChild, so a renamed widget gives a null
 * lookup and a failing test. The last test installs a message handler around construction alone,
 * to prove that building the window writes no settings and logs nothing.
 */
#include "mainwindow.h"
#include "testsupport.h"

// Qt
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>

// std
#include <memory>

namespace {

// The six mode radios; the enable rules, the start state and the ruled list all build on them.
const QStringList modeRadioNames = {
    "radioSpin", "radioYawSpin", "radioFlipUD", "radioOscillate", "radioGlobe", "radioPulse",
};

// The sixteen widgets the enable rules govern.
const QStringList ruledWidgetNames = modeRadioNames
    + QStringList { "spinYawMax",         "spinYawMax_2",      "spinMaxDegrees",
                    "spinGlobeRotations", "spinGlobeZoom",     "comboGlobeAxis",
                    "spinPulseMinScale",  "spinPulseMaxScale", "spinPulseMinBright",
                    "spinPulseMaxBright" };

// Filled by captureLog while it is the installed handler; cleared before each use.
QStringList capturedLog;

// Type and context are ignored and only the text is recorded, so a message of any kind shows up in
// the comparison.
void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLog << message;
}

// Uses the same organisation and application names that init clears; allKeys lists every key in
// that store, including keys inside groups.
QStringList settingsKeys()
{
    return QSettings(QStringLiteral("Vestrabel"), QStringLiteral("Quandrel")).allKeys();
}

// The names of a layout's items in order; the spacer shows as "spacer".
QStringList itemNames(const QLayout *layout)
{
    QStringList names;
    // A nested layout is named by its objectName, so layouts need names for the order check to
    // tell them apart; an item that is neither a widget nor a layout reads "spacer".
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget())
            names << item->widget()->objectName();
        else if (item->layout())
            names << item->layout()->objectName();
        else
            names << QStringLiteral("spacer");
    }
    return names;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowFrame();
    void spinBoxes_data();
    void spinBoxes();
    void comboItems_data();
    void comboItems();
    void texts_data();
    void texts();
    void layoutOrder_data();
    void layoutOrder();
    void startState();

    void enableRules_data();
    void enableRules();
    void clicksToggleIndependently();
    void otherControlsDoNotRunTheRules();

    void constructionWritesAndLogsNothing_data();
    void constructionWritesAndLogsNothing();

private:
    // Recursive lookup by name and type; it returns null when no child matches, so tests verify
    // first wherever the widget might be missing.
    template<class T>
    T *widget(const QString &name) const
    {
        return m_window->findChild<T *>(name);
    }

    // Declared before m_window, so it is destroyed after the window.
    TestSupport::IsolatedUserData m_userData;
    // Held by pointer so each test can rebuild the window; resetting it in cleanup destroys it
    // before the next init.
    std::unique_ptr<MainWindow> m_window;
};

void TestMainWindow::init()
{
    // Clearing first means every test's window starts with no saved state.
    QSettings(QStringLiteral("Vestrabel"), QStringLiteral("Quandrel")).clear();
    m_window = std::make_unique<MainWindow>();
}

void TestMainWindow::cleanup()
{
    m_window.reset();
}

void TestMainWindow::windowFrame()
{
    QCOMPARE(m_window->objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Plorvex - Animated GIF Creator"));
    // Size and minimum size are both 950 × 550, so the window opens at its minimum.
    QCOMPARE(m_window->size(), QSize(950, 550));
    QCOMPARE(m_window->minimumSize(), QSize(950, 550));
    QVERIFY(m_window->menuBar());
    QCOMPARE(m_window->menuBar()->objectName(), QStringLiteral("menubar"));
    // The menu bar exists but holds no menus.
    QVERIFY(m_window->menuBar()->actions().isEmpty());
    QCOMPARE(m_window->statusBar()->objectName(), QStringLiteral("statusbar"));
    QCOMPARE(m_window->centralWidget()->objectName(), QStringLiteral("centralwidget"));
}

void TestMainWindow::spinBoxes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("decimals"); // -1 for a whole-number box
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("suffix");

    const QString degree = QStringLiteral("\u00b0");
    // The row name doubles as the test tag and as the object name looked up.
    auto row = [](const char *name, int decimals, double min, double max, double step, double value,
                  const QString &prefix, const QString &suffix) {
        QTest::newRow(name) << QString::fromLatin1(name) << decimals << min << max << step << value
                            << prefix << suffix;
    };
    // Example: spinFPS is a whole-number box from 1 to 60 in steps of 1, starting at 18, and must
    // read "FPS: 18".
    row("spinFPS", -1, 1, 60, 1, 18, "FPS: ", "");
    row("spinSizePx", -1, 64, 2048, 2, 256, "Size: ", "px");
    row("spinFov", 0, 30, 120, 1, 60, "", degree);
    row("spinMaxDegrees", -1, 0, 360, 5, 180, "Degrees: ", degree);
    row("spinDuration", 1, 0.1, 25, 0.1, 3, "RPS: ", "");
    row("spinPulseMinScale", 2, 0.1, 2, 0.01, 0.42, "Min Scale: ", "");
    row("spinPulseMaxScale", 2, 0.1, 2, 0.01, 1.0, "Max Scale: ", "");
    row("spinPulseMinBright", 2, 0.1, 2, 0.01, 0.48, "Min Bright: ", "");
    row("spinPulseMaxBright", 2, 0.1, 2, 0.01, 1.1, "Max Bright: ", "");
    row("spinYawMax_2", 1, 0.1, 25, 0.1, 3, "Flip Cycles: ", "");
    row("spinYawMax", 1, 0.1, 25, 0.1, 3, "Spins Cycles: ", "");
    row("spinGlobeRotations", 1, 0.1, 25, 0.1, 3, "", "  RPS");
    row("spinGlobeZoom", 0, 1, 300, 5, 100, "Image Size: ", " %");
}

void TestMainWindow::spinBoxes()
{
    QFETCH(QString, name);
    QFETCH(int, decimals);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, step);
    QFETCH(double, value);
    QFETCH(QString, prefix);
    QFETCH(QString, suffix);

    if (decimals < 0) {
        auto *box = widget<QSpinBox>(name);
        QVERIFY(box);
        QVERIFY(!box->inherits("QDoubleSpinBox"));
        // The columns are doubles; int() is exact here because every value in whole-number rows is
        // whole.
        QCOMPARE(box->minimum(), int(minimum));
        QCOMPARE(box->maximum(), int(maximum));
        QCOMPARE(box->singleStep(), int(step));
        QCOMPARE(box->value(), int(value));
        QCOMPARE(box->prefix(), prefix);
        QCOMPARE(box->suffix(), suffix);
        // What the user reads: no group separator, affixes glued as given.
        QCOMPARE(box->text(), prefix + QString::number(box->value()) + suffix);
    } else {
        auto *box = widget<QDoubleSpinBox>(name);
        QVERIFY(box);
        QCOMPARE(box->decimals(), decimals);
        // QCOMPARE on doubles uses a fuzzy comparison, so values such as 0.1 and 0.01 compare
        // equal despite binary rounding.
        QCOMPARE(box->minimum(), minimum);
        QCOMPARE(box->maximum(), maximum);
        QCOMPARE(box->singleStep(), step);
        QCOMPARE(box->value(), value);
        QCOMPARE(box->prefix(), prefix);
        QCOMPARE(box->suffix(), suffix);
    }
}

void TestMainWindow::comboItems_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("background") << "comboBackground"
                                << QStringList { "Transparent", "Black", "White" };
    QTest::newRow("globe axis") << "comboGlobeAxis"
                                << QStringList { "Horizontal", "Vertical", "Both (Tumble)" };
}

// Items are told apart by their text alone, so they must carry no data.
void TestMainWindow::comboItems()
{
    QFETCH(QString, name);
    QFETCH(QStringList, items);
    auto *combo = widget<QComboBox>(name);
    QVERIFY(combo);
    QCOMPARE(combo->count(), items.size());
    for (int i = 0; i < items.size(); ++i) {
        QCOMPARE(combo->itemText(i), items.at(i));
        // Each item must have no user data and, on the next line, no icon.
        QVERIFY(!combo->itemData(i).isValid());
        QVERIFY(combo->itemIcon(i).isNull());
    }
    // The first item is current at start.
    QCOMPARE(combo->currentIndex(), 0);
}

void TestMainWindow::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("expected");
    auto row = [](const char *name, const char *property, const QString &expected) {
        // The tag joins name and property, so rows for the same widget stay distinct, e.g.
        // "lblRotationMode text" and "lblRotationMode styleSheet".
        QTest::addRow("%s %s", name, property)
            << QString::fromLatin1(name) << QByteArray(property) << expected;
    };
    row("btnBrowseImage", "text", "Front Image");
    row("editImagePath", "placeholderText", "Select front image...");
    row("btnBrowseBack", "text", "Back Image");
    row("editBackPath", "placeholderText", "Optional back image (coin mode)");
    row("btnBrowseOutput", "text", "Save To");
    row("editOutputPath", "placeholderText", "Output GIF location...");
    row("lblBackground", "text", "Background Color");
    row("checkCropToContent", "text", "Crop to Content");
    // The leading space is part of the expected text.
    row("lblFov", "text", " Field of View:");
    row("lblRotationMode", "text", "Rotation Mode:");
    row("lblRotationMode", "styleSheet", "font-weight: bold;");
    row("radioSpin", "text", QStringLiteral("Full 360\u00b0 Spin"));
    row("radioOscillate", "text", "Oscillate");
    row("radioPulse", "text", "Pulse");
    row("lblPerspective", "text", "3D Perspective (Flat Mode):");
    row("lblPerspective", "styleSheet", "font-weight: bold;");
    row("radioFlipUD", "text", "Flip (Up/Down)");
    row("radioYawSpin", "text", "Left Right Spin");
    row("radioSimBackfaceUpsideDown", "text", "Use Generated Backside For Flip");
    row("radioSimBackface", "text", "Use Generated Backside For Spin");
    row("label", "text", "Globe Mode:");
    row("label", "styleSheet", "font: 700 12pt \"Noto Sans\";");
    row("radioGlobe", "text", "Globe Spin");
    row("btnGenerate", "text", "Generate GIF");
    row("btnGenerate", "styleSheet", "font-size: 14px; font-weight: bold;");
}

void TestMainWindow::texts()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, property);
    QFETCH(QString, expected);
    QObject *object = widget<QWidget>(name);
    QVERIFY(object);
    // The property is read by name through the meta-object, so any widget type works; an unknown
    // property gives an invalid QVariant, whose string is empty.
    QCOMPARE(object->property(property.constData()).toString(), expected);
}

void TestMainWindow::layoutOrder_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("main") << "mainHorizontalLayout"
                          << QStringList { "controlsLayout", "previewLayout" };
    QTest::newRow("controls") << "controlsLayout"
                              << QStringList { "imageLayout",
                                               "backImageLayout",
                                               "outputLayout",
                                               "bgLayout",
                                               "line_3",
                                               "animSettingsLayout",
                                               "separator2",
                                               "lblRotationMode",
                                               "rotationModeLayout",
                                               "pulseLayout",
                                               "separator3",
                                               "lblPerspective",
                                               "horizontalLayout",
                                               "horizontalLayout_3",
                                               "line",
                                               "label",
                                               "perspectiveLayout",
                                               "btnGenerate" };
    QTest::newRow("background") << "bgLayout"
                                << QStringList { "comboBackground", "lblBackground", "spacer" };
    QTest::newRow("animation") << "animSettingsLayout"
                               << QStringList { "spinFPS", "spinSizePx", "checkCropToContent",
                                                "lblFov", "spinFov" };
    QTest::newRow("rotation") << "rotationModeLayout"
                              << QStringList { "radioSpin", "radioOscillate", "spinMaxDegrees",
                                               "spinDuration" };
    QTest::newRow("pulse") << "pulseLayout"
                           << QStringList { "radioPulse", "spinPulseMinScale", "spinPulseMaxScale",
                                            "spinPulseMinBright", "spinPulseMaxBright" };
    QTest::newRow("flip and yaw") << "horizontalLayout"
                                  << QStringList { "radioFlipUD", "spinYawMax_2", "radioYawSpin",
                                                   "spinYawMax" };
    QTest::newRow("backside") << "horizontalLayout_3"
                              << QStringList { "radioSimBackfaceUpsideDown", "radioSimBackface" };
    QTest::newRow("globe") << "perspectiveLayout"
                           << QStringList { "radioGlobe", "spinGlobeRotations", "spinGlobeZoom",
                                            "comboGlobeAxis" };
    QTest::newRow("preview") << "previewLayout" << QStringList { "lblPreview", "lblWexlLink" };
}

void TestMainWindow::layoutOrder()
{
    QFETCH(QString, layout);
    QFETCH(QStringList, items);
    auto *found = m_window->findChild<QLayout *>(layout);
    QVERIFY(found);
    // The whole order is compared, including where the spacer sits.
    QCOMPARE(itemNames(found), items);
}

void TestMainWindow::startState()
{
    const QStringList radios
        = modeRadioNames + QStringList { "radioSimBackface", "radioSimBackfaceUpsideDown" };
    for (const QString &name : radios) {
        auto *radio = widget<QRadioButton>(name);
        QVERIFY2(radio, qPrintable(name));
        // All these radios share the central widget as parent, so auto-exclusive radios among them
        // would form a single group.
        QCOMPARE(radio->parent(), m_window->centralWidget());
        // Only radioSpin starts checked.
        QVERIFY2(radio->isChecked() == (name == "radioSpin"), qPrintable(name));
    }
    QVERIFY(!widget<QCheckBox>("checkCropToContent")->isChecked());
    for (const char *name : { "editImagePath", "editBackPath", "editOutputPath" })
        QVERIFY(widget<QLineEdit>(name)->text().isEmpty());
    QVERIFY(m_window->statusBar()->currentMessage().isEmpty());
    QVERIFY(widget<QWidget>("radioPulse")->maximumWidth() == 75);

    auto *link = widget<QLabel>("lblWexlLink");
    QVERIFY(link->openExternalLinks());
    QCOMPARE(link->textFormat(), Qt::AutoText);
    // The link label must hold an HTTPS anchor styled as an underlined blue link.
    QVERIFY(link->text().contains(QLatin1String("<a href=\"https://")));
    QVERIFY(link->text().contains(QLatin1String("text-decoration: underline; color:#0000ff;")));

    // With auto-exclusivity off, the mode radios can be checked together, which the enable rules
    // depend on.
    for (const QString &name : modeRadioNames)
        QVERIFY2(!widget<QRadioButton>(name)->autoExclusive(), qPrintable(name));
}

void TestMainWindow::enableRules_data()
{
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<QStringList>("enabled"); // of the sixteen; the rest must be disabled

    // From the rows: any checked composite radio disables all three standalone radios, and any
    // checked standalone radio disables all three composite radios; with none checked, all six are
    // offered.
    const QStringList composite = { "radioSpin", "radioYawSpin", "radioFlipUD" };
    const QStringList standalone = { "radioOscillate", "radioGlobe", "radioPulse" };
    const QStringList globeControls = { "spinGlobeRotations", "spinGlobeZoom", "comboGlobeAxis" };
    const QStringList pulseControls
        = { "spinPulseMinScale", "spinPulseMaxScale", "spinPulseMinBright", "spinPulseMaxBright" };

    QTest::newRow("spin") << QStringList { "radioSpin" } << composite;
    // With no mode checked, every mode radio is enabled and every parameter control is disabled.
    QTest::newRow("no mode") << QStringList {} << composite + standalone;
    QTest::newRow("spin and yaw") << QStringList { "radioSpin", "radioYawSpin" }
                                  << composite + QStringList { "spinYawMax" };
    QTest::newRow("flip") << QStringList { "radioFlipUD" }
                          << composite + QStringList { "spinYawMax_2" };
    QTest::newRow("all composite")
        << composite << composite + QStringList { "spinYawMax", "spinYawMax_2" };
    QTest::newRow("oscillate") << QStringList { "radioOscillate" }
                               << standalone + QStringList { "spinMaxDegrees" };
    QTest::newRow("globe") << QStringList { "radioGlobe" } << standalone + globeControls;
    QTest::newRow("pulse") << QStringList { "radioPulse" } << standalone + pulseControls;
    QTest::newRow("globe and pulse")
        << QStringList { "radioGlobe", "radioPulse" } << standalone + globeControls + pulseControls;
    QTest::newRow("all standalone")
        << standalone
        << standalone + globeControls + pulseControls + QStringList { "spinMaxDegrees" };
    // Both families at once only happens through code; each checked radio stays usable and
    // no parameter control is offered.
    QTest::newRow("spin and globe")
        << QStringList { "radioSpin", "radioGlobe" } << QStringList { "radioSpin", "radioGlobe" };
    QTest::newRow("yaw and oscillate") << QStringList { "radioYawSpin", "radioOscillate" }
                                       << QStringList { "radioYawSpin", "radioOscillate" };
}

void TestMainWindow::enableRules()
{
    QFETCH(QStringList, checked);
    QFETCH(QStringList, enabled);

    // Set in code; because the radios are not auto-exclusive, each takes exactly the state asked
    // for.
    for (const QString &name : modeRadioNames)
        widget<QRadioButton>(name)->setChecked(checked.contains(name));

    // The rules may change only enabled states, never check states.
    for (const QString &name : modeRadioNames)
        QVERIFY2(widget<QRadioButton>(name)->isChecked() == checked.contains(name),
                 qPrintable(name + " lost its check state"));
    for (const QString &name : ruledWidgetNames) {
        QWidget *w = widget<QWidget>(name);
        QVERIFY2(w, qPrintable(name));
        // The failure message names the state the widget wrongly has.
        QVERIFY2(w->isEnabled() == enabled.contains(name),
                 qPrintable(name + (enabled.contains(name) ? " disabled" : " enabled")));
    }
    // spinDuration is not among the ruled widgets and stays enabled in every combination.
    QVERIFY(widget<QWidget>("spinDuration")->isEnabled());
}

// What a user gets by clicking: each radio toggles on its own, within the rules.
void TestMainWindow::clicksToggleIndependently()
{
    auto *spin = widget<QRadioButton>("radioSpin");
    auto *yaw = widget<QRadioButton>("radioYawSpin");
    auto *globe = widget<QRadioButton>("radioGlobe");
    auto *pulse = widget<QRadioButton>("radioPulse");

    globe->click(); // disabled while spin is on
    QVERIFY(!globe->isChecked());

    // Yaw joins spin rather than replacing it, and its cycle box becomes usable.
    yaw->click();
    QVERIFY(spin->isChecked());
    QVERIFY(yaw->isChecked());
    QVERIFY(widget<QWidget>("spinYawMax")->isEnabled());

    // Clicking a checked non-exclusive radio unchecks it; with no mode left, the standalone radios
    // become enabled.
    spin->click();
    yaw->click();
    QVERIFY(!spin->isChecked());
    QVERIFY(!yaw->isChecked());
    QVERIFY(globe->isEnabled());

    // Globe and pulse together keep both control sets enabled and the composite radios disabled.
    globe->click();
    pulse->click();
    QVERIFY(globe->isChecked());
    QVERIFY(pulse->isChecked());
    QVERIFY(!spin->isEnabled());
    QVERIFY(widget<QWidget>("spinPulseMaxBright")->isEnabled());
    QVERIFY(widget<QWidget>("comboGlobeAxis")->isEnabled());
}

// A control the rules would disable is left enabled on purpose; only a mode radio may undo it.
void TestMainWindow::otherControlsDoNotRunTheRules()
{
    QWidget *zoom = widget<QWidget>("spinGlobeZoom");
    // Forced on, although with radioSpin checked the rules leave it disabled.
    zoom->setEnabled(true);

    widget<QRadioButton>("radioSimBackface")->click();
    widget<QRadioButton>("radioSimBackfaceUpsideDown")->click();
    widget<QSpinBox>("spinFPS")->setValue(30);
    widget<QDoubleSpinBox>("spinDuration")->setValue(5);
    widget<QComboBox>("comboBackground")->setCurrentIndex(2);
    widget<QCheckBox>("checkCropToContent")->click();
    QVERIFY(zoom->isEnabled());

    // A mode radio click reruns the rules, which disable zoom again because globe is not checked.
    widget<QRadioButton>("radioYawSpin")->click();
    QVERIFY(!zoom->isEnabled());
}

void TestMainWindow::constructionWritesAndLogsNothing_data()
{
    QTest::addColumn<QVariant>("stored"); // backfaceMode before start; invalid: absent
    QTest::newRow("nothing stored") << QVariant();
    QTest::newRow("normal backside") << QVariant(1);
    QTest::newRow("upside-down backside") << QVariant(2);
    QTest::newRow("unknown mode") << QVariant(3);
}

void TestMainWindow::constructionWritesAndLogsNothing()
{
    QFETCH(QVariant, stored);
    // The window from init is destroyed first so the stored value is in place before construction.
    m_window.reset();
    {
        // Scoped so the QSettings object is destroyed, writing its changes out, before the window
        // is built.
        QSettings settings(QStringLiteral("Vestrabel"), QStringLiteral("Quandrel"));
        settings.clear();
        if (stored.isValid())
            settings.setValue(QStringLiteral("backfaceMode"), stored);
    }
    const QStringList keysBefore = settingsKeys();

    capturedLog.clear();
    // The handler is swapped only around construction, so the test framework's own messages are
    // not captured.
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    m_window = std::make_unique<MainWindow>();
    qInstallMessageHandler(previous);

    QCOMPARE(capturedLog, QStringList());
    QVERIFY(m_window->statusBar()->currentMessage().isEmpty());
    QCOMPARE(settingsKeys(), keysBefore);
    // Compared as strings: an absent key and the invalid column both read as an empty string, and
    // a stored 2 must still read "2".
    QCOMPARE(QSettings(QStringLiteral("Vestrabel"), QStringLiteral("Quandrel"))
                 .value(QStringLiteral("backfaceMode"))
                 .toString(),
             stored.toString());
    // Restoring a back-face radio must not uncheck the start mode.
    QVERIFY(widget<QRadioButton>("radioSpin")->isChecked());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
