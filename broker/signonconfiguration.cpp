/*
 * Keeps the look and place of the sign-on window in memory and in the current user's registry key.
 * ReadRegistrySettings lays the stored values over the defaults and the system colours, Placement
 * turns the result into a rectangle, and RememberOnClose and SaveSettings write changes back.
 * Position and size are texts of the form "mode^number^number", where "0" alone means centred or
 * the designed size. Their parsed numbers are kept beside the text, so both change together
 * through SetPosition and SetSize. The functions at the end choose a larger layout for narrow
 * screens.
 */
#include "signonconfiguration.h"

#include "registry.h"

#include <QStringList>
#include <algorithm>

namespace {

namespace Value {
const QString Pos = QStringLiteral("SignonPos");
const QString Siz = QStringLiteral("SignonSiz");
const QString BackClr = QStringLiteral("IntroBackClr");
const QString TextClr = QStringLiteral("IntroTextClr");
const QString Font = QStringLiteral("IntroTextFont");
const QString Style = QStringLiteral("IntroTextStyle");
} // namespace Value

QString Field(const QString& text, int n) {
    return text.section(u'^', n - 1, n - 1);
}

// Fields 2 and 3 as numbers; false when either is not one.
bool TwoNumbers(const QString& text, int* a, int* b) {
    // Both outputs are written even when the text is no number, so callers may use them only after
    // a true result.
    bool okA = false, okB = false;
    *a = Field(text, 2).trimmed().toInt(&okA);
    *b = Field(text, 3).trimmed().toInt(&okB);
    return okA && okB;
}

QString Read(const QString& name) {
    return ReadRegistryValueOrDefault(TRegistryRoot::CurrentUser, RegistryKey::Signon, name,
                                      QString());
}

// Takes `now` into the current setting when it changed; the registry keeps only what differs
// from the default.
void Store(QString& current, const QString& now, const QString& defaultValue, const QString& name) {
    if (current == now) return;
    current = now;
    if (now == defaultValue)
        DeleteRegistryValue(TRegistryRoot::CurrentUser, RegistryKey::Signon, name);
    else
        WriteRegistryValue(TRegistryRoot::CurrentUser, RegistryKey::Signon, name, now);
}

// Holds only the name and the size, for example "Arial^11"; style and colour are kept as registry
// values of their own.
QString FontText(const TSignonFont& f) {
    return f.Name + u'^' + QString::number(f.PointSize);
}

} // namespace

void TSignonValues::SetPosition(const QString& text) {
    Position = text;
    int a = 0, b = 0;
    // "2^40^60" sets Top to 40 and Left to 60. "0" or an incomplete text is kept as Position but
    // leaves the earlier numbers alone.
    if (text != u"0" && TwoNumbers(text, &a, &b)) {
        Top = a;
        Left = b;
    }
}

void TSignonValues::SetSize(const QString& text) {
    Size = text;
    int a = 0, b = 0;
    // The width comes before the height here, whereas a position puts the vertical number first.
    if (text != u"0" && TwoNumbers(text, &a, &b)) {
        Width = a;
        Height = b;
    }
}

TSignonFont TSignonValues::Font() const {
    return {Field(IntroFont, 1), Field(IntroFont, 2).trimmed().toInt(), IntroFontStyles, TextColor};
}

void TSignonValues::SetFont(const TSignonFont& font) {
    IntroFont = FontText(font);
    IntroFontStyles = font.Styles;
    TextColor = font.Color;
}

void TSignonConfiguration::ReadRegistrySettings(int systemWindowColor, int systemWindowTextColor) {
    // Starting again from the defaults keeps values of an earlier reading from surviving when
    // their registry value has gone.
    Current = Defaults;
    Current.Position = QStringLiteral("0");
    Current.Size = QStringLiteral("0");
    Current.BackColor = systemWindowColor;
    Current.TextColor = systemWindowTextColor;
    // An empty text stands for a missing value, so the setting prepared above stays.
    if (const QString v = Read(Value::Pos); !v.isEmpty()) Current.SetPosition(v);
    if (const QString v = Read(Value::Siz); !v.isEmpty()) Current.SetSize(v);
    if (const QString v = Read(Value::BackClr); !v.isEmpty())
        Current.BackColor = v.trimmed().toInt();
    if (const QString v = Read(Value::Font); !v.isEmpty()) Current.IntroFont = v;
    if (const QString v = Read(Value::TextClr); !v.isEmpty())
        Current.TextColor = v.trimmed().toInt();
    if (const QString v = Read(Value::Style); !v.isEmpty()) Current.IntroFontStyles = v;
}

QRect TSignonConfiguration::Placement(const QSize& designed, const QRect& screen) const {
    QSize size = designed;
    int w = 0, h = 0;
    // A zero, negative or unreadable size falls back to the designed one.
    if (Current.Size != u"0" && TwoNumbers(Current.Size, &w, &h) && w > 0 && h > 0)
        size = QSize(w, h);
    QRect r(QPoint(0, 0), size);
    // Centring comes after the size is settled, and the result remains in force if no usable
    // position follows.
    r.moveCenter(screen.center());
    int top = 0, left = 0;
    if (Current.Position != u"0" && TwoNumbers(Current.Position, &top, &left)) {
        // A place remembered on a screen that is gone would hide the window: centre it then.
        const QRect there = r.translated(QPoint(left, top) - r.topLeft());
        // Overlapping the screen in part is enough. With "2^40^60" the top left corner goes to x
        // 60, y 40.
        if (there.intersects(screen)) r = there;
    }
    return r;
}

int TSignonConfiguration::IntroBackground(int systemWindowColor) const {
    // 0 counts as no colour chosen and gives way to the system's window colour.
    return Current.BackColor != 0 ? Current.BackColor : systemWindowColor;
}

void TSignonConfiguration::RememberOnClose(const QRect& g) {
    // Only mode 2 follows the window as it closes: a window of 640 by 480 is saved as "2^640^480".
    // Texts with another mode stay as SaveSettings wrote them.
    if (Field(Current.Size, 1) == u"2") {
        Current.SetSize(QStringLiteral("2^%1^%2").arg(g.width()).arg(g.height()));
        WriteRegistryValue(TRegistryRoot::CurrentUser, RegistryKey::Signon, Value::Siz,
                           Current.Size);
    }
    if (Field(Current.Position, 1) == u"2") {
        Current.SetPosition(QStringLiteral("2^%1^%2").arg(g.top()).arg(g.left()));
        WriteRegistryValue(TRegistryRoot::CurrentUser, RegistryKey::Signon, Value::Pos,
                           Current.Position);
    }
}

void TSignonConfiguration::SaveSettings(const TSignonChoice& c, const QRect& g) {
    // Any mode but centred freezes the present place behind its number, for example "2^40^60" for
    // top 40 and left 60.
    const QString position =
        c.PositionMode == TPositionMode::Center
            ? QStringLiteral("0")
            : QStringLiteral("%1^%2^%3").arg(int(c.PositionMode)).arg(g.top()).arg(g.left());
    const QString size =
        c.SizeMode == TSizeMode::Normal
            ? QStringLiteral("0")
            : QStringLiteral("%1^%2^%3").arg(int(c.SizeMode)).arg(g.width()).arg(g.height());

    // Store compares and keeps text, so each colour goes through a text copy and is then read back
    // as a number.
    QString back = ColorText(Current.BackColor);
    Store(back, ColorText(c.BackColor), ColorText(Defaults.BackColor), Value::BackClr);
    Current.BackColor = back.toInt();
    QString text = ColorText(Current.TextColor);
    Store(text, ColorText(c.Font.Color), ColorText(Defaults.TextColor), Value::TextClr);
    Current.TextColor = text.toInt();
    Store(Current.IntroFont, FontText(c.Font), Defaults.IntroFont, Value::Font);
    Store(Current.IntroFontStyles, c.Font.Styles, Defaults.IntroFontStyles, Value::Style);
    // Store works on copies because it assigns only the text; the two setters below also bring
    // Top, Left, Width and Height up to date.
    QString pos = Current.Position, siz = Current.Size;
    Store(pos, position, Defaults.Position, Value::Pos);
    Store(siz, size, Defaults.Size, Value::Siz);
    Current.SetPosition(pos);
    Current.SetSize(siz);
}

// Removing the values, rather than writing the defaults, matches Store, which keeps no value equal
// to its default.
void TSignonConfiguration::ResetToDefaults() {
    for (const QString& name :
         {Value::Pos, Value::Siz, Value::BackClr, Value::TextClr, Value::Font, Value::Style})
        DeleteRegistryValue(TRegistryRoot::CurrentUser, RegistryKey::Signon, name);
    Current = Defaults;
    Current.Position = QStringLiteral("0");
    Current.Size = QStringLiteral("0");
}

// The fixed order gives equal styles equal texts, as a comparison like the one in Store needs:
// bold with underline is "BU".
QString TSignonConfiguration::StyleLetters(bool bold, bool italic, bool underline, bool strikeOut) {
    QString s;
    if (bold) s += u'B';
    if (italic) s += u'I';
    if (underline) s += u'U';
    if (strikeOut) s += u'S';
    return s;
}

// Built on the first call and shared by the whole program. ReadRegistrySettings must run before
// Current reflects the registry.
TSignonConfiguration& SignonSettings() {
    static TSignonConfiguration settings;
    return settings;
}

bool WantsLargeSignon(const QString& appearanceScheme, int screenWidth) {
    // The search is case-sensitive, and a width of exactly 800 does not count as narrow.
    return appearanceScheme.contains(QStringLiteral("LARGE")) || screenWidth < 800;
}

bool WantsLargeSignon(int screenWidth) {
    const QString scheme = ReadRegistryValueOrDefault(TRegistryRoot::CurrentUser,
                                                      QStringLiteral("Control Panel\\Appearance"),
                                                      QStringLiteral("Current"), QString());
    // A missing scheme reads as empty text, which leaves the decision to the width alone.
    return WantsLargeSignon(scheme, screenWidth);
}

int LargeIntroPointSize(int screenWidth) {
    struct TStep {
        int Below, Size;
    };
    // The limits must rise, because the first one above the width wins: 1024 passes 700, 750 and
    // 900 and stops at 1100, giving 15. A width of exactly 700 gives 10, and 1900 or more falls
    // through to 28.
    static constexpr TStep steps[] = {{700, 9},   {750, 10},  {900, 11},
                                      {1100, 15}, {1200, 16}, {1900, 19}};
    for (const TStep& s : steps)
        if (screenWidth < s.Below) return s.Size;
    return 28;
}
