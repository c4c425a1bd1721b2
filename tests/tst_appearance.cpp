/*
 * Checks what Appearance::apply leaves on the running application. initTestCase first switches to
 * the Windows style and then calls apply once. Every later test reads that shared global state and
 * does not call apply again, so each one depends on initTestCase having run. The tests cover each
 * palette role's colour per colour group, that roles outside the palette's list stay unset, that
 * Fusion replaces the earlier style, that tooltips are painted by the application style sheet, and
 * that the window icon is a round 256-pixel badge.
 */
#include "appearance.h"

// Qt
#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QTest>
#include <QToolTip>

class TestAppearance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void paletteEntries_data();
    void paletteEntries();
    void paletteSetsOnlyItsOwnRoles();
    void fusionWinsOverAnEarlierStyle();
    void toolTipDrawnBySheet();
    void windowIconIsTheBadge();
};

void TestAppearance::initTestCase()
{
    // Start from a different style, as if one had been chosen on the command line.
    QApplication::setStyle(QStringLiteral("Windows"));
    // This is the only call to apply in the run, so the Windows style set just before is what
    // fusionWinsOverAnEarlierStyle expects Fusion to have replaced.
    Appearance::apply(*qApp);
}

void TestAppearance::paletteEntries_data()
{
    // Each row gives one role with one colour for both the Active and Inactive groups (the enabled
    // column) and a separate one for the Disabled group. Where both columns hold the same colour,
    // the role must look the same when disabled.
    QTest::addColumn<QPalette::ColorRole>("role");
    QTest::addColumn<QColor>("enabled");
    QTest::addColumn<QColor>("disabled");

    const QColor window(0x35, 0x35, 0x35);
    const QColor white(0xff, 0xff, 0xff);
    // The grey at 0x7f is the disabled colour for the window text, text and button text roles;
    // every other role keeps its enabled colour when disabled.
    const QColor grey(0x7f, 0x7f, 0x7f);
    const QColor blue(0x2a, 0x82, 0xda);
    QTest::newRow("window") << QPalette::Window << window << window;
    QTest::newRow("window text") << QPalette::WindowText << white << grey;
    QTest::newRow("base") << QPalette::Base << QColor(0x23, 0x23, 0x23) << QColor(0x23, 0x23, 0x23);
    QTest::newRow("alternate base") << QPalette::AlternateBase << window << window;
    // Tooltip base and tooltip text are both white, so a tooltip painted from the palette alone
    // would be unreadable; toolTipDrawnBySheet depends on this.
    QTest::newRow("tooltip base") << QPalette::ToolTipBase << white << white;
    QTest::newRow("tooltip text") << QPalette::ToolTipText << white << white;
    QTest::newRow("text") << QPalette::Text << white << grey;
    QTest::newRow("button") << QPalette::Button << window << window;
    QTest::newRow("button text") << QPalette::ButtonText << white << grey;
    QTest::newRow("bright text") << QPalette::BrightText << QColor(0xff, 0, 0)
                                 << QColor(0xff, 0, 0);
    QTest::newRow("link") << QPalette::Link << blue << blue;
    QTest::newRow("highlight") << QPalette::Highlight << blue << blue;
    QTest::newRow("highlighted text")
        << QPalette::HighlightedText << QColor(0, 0, 0) << QColor(0, 0, 0);
}

// Both the palette main builds and the one the application ends up with.
void TestAppearance::paletteEntries()
{
    QFETCH(QPalette::ColorRole, role);
    QFETCH(QColor, enabled);
    QFETCH(QColor, disabled);

    // Both palettes are checked: the one darkPalette builds and the one QApplication holds after
    // apply. If the style changed any of these colours when it was installed, the second pass
    // would fail.
    for (const QPalette &palette : { Appearance::darkPalette(), QApplication::palette() }) {
        QCOMPARE(palette.color(QPalette::Active, role), enabled);
        QCOMPARE(palette.color(QPalette::Inactive, role), enabled);
        QCOMPARE(palette.color(QPalette::Disabled, role), disabled);
        QCOMPARE(palette.color(QPalette::Active, role).alpha(), 255);
    }
    // isBrushSet on the Disabled group shows the disabled colour was set on purpose, not inherited
    // from a default that happens to match.
    QVERIFY(Appearance::darkPalette().isBrushSet(QPalette::Disabled, role));
}

// Roles the palette does not name stay unset, so they keep the style's defaults.
void TestAppearance::paletteSetsOnlyItsOwnRoles()
{
    const QList<QPalette::ColorRole> named = {
        QPalette::Window,          QPalette::WindowText,  QPalette::Base, QPalette::AlternateBase,
        QPalette::ToolTipBase,     QPalette::ToolTipText, QPalette::Text, QPalette::Button,
        QPalette::ButtonText,      QPalette::BrightText,  QPalette::Link, QPalette::Highlight,
        QPalette::HighlightedText,
    };
    const QPalette palette = Appearance::darkPalette();
    // Goes through every role index except NoRole. In all three groups a brush must be set exactly
    // when the role is in named. The message gives the numeric role and group of the first
    // mismatch.
    for (int r = 0; r < QPalette::NColorRoles; ++r) {
        const auto role = QPalette::ColorRole(r);
        if (role == QPalette::NoRole)
            continue;
        for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
            QVERIFY2(palette.isBrushSet(group, role) == named.contains(role),
                     qPrintable(QStringLiteral("role %1 group %2").arg(r).arg(int(group))));
    }
}

void TestAppearance::fusionWinsOverAnEarlierStyle()
{
    // While an application style sheet is set, style() is the sheet's wrapper around the
    // chosen style; without the sheet it is that style itself.
    const QString sheet = qApp->styleSheet();
    // With the sheet cleared, style() returns the style itself rather than the sheet's wrapper.
    // The sheet is put back right after, because toolTipDrawnBySheet runs later and expects it.
    qApp->setStyleSheet(QString());
    const QString chosen = QString::fromLatin1(QApplication::style()->metaObject()->className());
    qApp->setStyleSheet(sheet);
    QCOMPARE(chosen, QStringLiteral("QFusionStyle"));

    QLabel label(QStringLiteral("off"));
    label.setEnabled(false);
    // A disabled label must take the palette's disabled grey, which shows the palette is still in
    // force after the style change.
    QCOMPARE(label.palette().color(label.foregroundRole()), QColor(0x7f, 0x7f, 0x7f));
}

// The palette's tooltip colours are white on white; the sheet must be what draws a tooltip.
void TestAppearance::toolTipDrawnBySheet()
{
    // The sheet must match this text exactly, so any change to the sheet needs this string and the
    // pixel checks below updated together.
    QCOMPARE(qApp->styleSheet(),
             QStringLiteral("QToolTip { color: #ffffff; background-color: #2a2a2a; "
                            "border: 1px solid #666666; }"));

    QWidget anchor;
    anchor.resize(200, 100);
    anchor.show();
    // The anchor must be exposed on screen before a tooltip can be shown at a global position
    // mapped from it.
    QVERIFY(QTest::qWaitForWindowExposed(&anchor));
    QToolTip::showText(anchor.mapToGlobal(QPoint(10, 10)), QStringLiteral("tip"), &anchor);
    QWidget *tip = nullptr;
    // QTRY_VERIFY runs the lambda again and again until a visible top-level QTipLabel turns up or
    // the timeout passes. The assignment inside the condition keeps the widget it found.
    QTRY_VERIFY((tip = [] {
        const QWidgetList all = QApplication::topLevelWidgets();
        for (QWidget *widget : all) {
            if (widget->inherits("QTipLabel") && widget->isVisible())
                return widget;
        }
        return static_cast<QWidget *>(nullptr);
    }()));
    const QImage image = tip->grab().toImage();
    // At mid-height, column 0 is the sheet's 1-pixel border and column 2 lies inside it on the
    // sheet's background. Painting from the palette alone would give white in both places.
    QCOMPARE(image.pixelColor(0, image.height() / 2), QColor(0x66, 0x66, 0x66));
    QCOMPARE(image.pixelColor(2, image.height() / 2), QColor(0x2a, 0x2a, 0x2a));
    QCOMPARE(tip->palette().color(QPalette::WindowText), QColor(0xff, 0xff, 0xff));
    // The tooltip is hidden so it does not stay open after the test.
    QToolTip::hideText();
}

void TestAppearance::windowIconIsTheBadge()
{
    const QIcon icon = QApplication::windowIcon();
    QVERIFY(!icon.isNull());
    // A 256x256 pixmap is requested, and the size check below fails if the icon gives back
    // anything smaller.
    const QImage badge = icon.pixmap(256, 256).toImage();
    QCOMPARE(badge.size(), QSize(256, 256));
    // Transparent outside the disc, black at the rim, white letters in the middle.
    QCOMPARE(badge.pixelColor(0, 0).alpha(), 0);
    // The point (128, 3) is at the horizontal centre, three pixels below the top edge, so it lies
    // on the disc's black rim.
    QCOMPARE(badge.pixelColor(128, 3), QColor(Qt::black));
    bool whiteInMiddle = false;
    // Scans the middle row from x = 60 to x = 195 and stops at the first pure white pixel; a
    // single white pixel is enough to pass.
    for (int x = 60; x < 196 && !whiteInMiddle; ++x)
        whiteInMiddle = badge.pixelColor(x, 128) == QColor(Qt::white);
    QVERIFY(whiteInMiddle);
}

QTEST_MAIN(TestAppearance)
#include "tst_appearance.moc"
