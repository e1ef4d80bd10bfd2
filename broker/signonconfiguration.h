#pragma once
// The appearance of the sign-on windows: size, position, and the introductory text's colours
// and font, kept in the current user's "Software\Halden\Signon" key. `TSignonValues` holds one
// set of values; `TSignonConfiguration` holds the defaults (the windows' designed look) and the
// current settings, reads them from the registry, saves the "Sign-on Properties" choices and
// remembers the size and position at closing.
//
// Colours are colour numbers as stored: red + 256 * green + 65536 * blue. No widgets here; the
// windows convert. One process-wide instance (SignonSettings()); user-interface thread only.

#include <QRect>
#include <QString>

struct TSignonFont {
    QString Name;
    int PointSize = 0;
    QString Styles; // any of "B", "I", "U", "S"
    int Color = 0;
};

struct TSignonValues {
    int Height = 0, Width = 0, Top = 0, Left = 0;
    int TextColor = 0;
    int BackColor = 0;
    QString Position = QStringLiteral("0"); // "0", or mode "^" top "^" left
    QString Size = QStringLiteral("0");     // "0", or mode "^" width "^" height
    QString IntroFont;                      // name "^" point size
    QString IntroFontStyles;

    // A text other than "0" also sets Top/Left (Width/Height) from its second and third fields.
    void SetPosition(const QString& text);
    void SetSize(const QString& text);
    // The text font: IntroFont's name and size, IntroFontStyles, TextColor.
    TSignonFont Font() const;
    void SetFont(const TSignonFont& font);
};

// The window modes of the properties dialog, by group index.
enum class TPositionMode { Center = 0, Current = 1, Remember = 2 };
enum class TSizeMode { Normal = 0, Current = 1, Remember = 2 };

// What the "Sign-on Properties" dialog hands to SaveSettings.
struct TSignonChoice {
    TPositionMode PositionMode = TPositionMode::Center;
    TSizeMode SizeMode = TSizeMode::Normal;
    int BackColor = 0;
    TSignonFont Font;
};

class TSignonConfiguration {
public:
    TSignonValues Defaults;
    TSignonValues Current;

    // Current := Defaults with "0" position and size and the system colours, then every
    // non-empty registry value overrides.
    void ReadRegistrySettings(int systemWindowColor, int systemWindowTextColor);
    // Where a window of `designed` size goes on `screen` under the current settings.
    QRect Placement(const QSize& designed, const QRect& screen) const;
    // The text background: the stored colour, or the system's when it is 0.
    int IntroBackground(int systemWindowColor) const;
    // At closing: stores size and position whose mode is "Remember".
    void RememberOnClose(const QRect& geometry);
    // OK in the properties dialog; `signonGeometry` is the sign-on window's frame.
    void SaveSettings(const TSignonChoice& choice, const QRect& signonGeometry);
    // "&Defaults": deletes the six values; current := defaults with "0" position and size.
    void ResetToDefaults();

    static QString ColorText(int color) { return QString::number(color); }
    static QString StyleLetters(bool bold, bool italic, bool underline, bool strikeOut);
};

TSignonConfiguration& SignonSettings();

// The large layout: the appearance scheme (current user's "Control Panel\Appearance", value
// "Current") names "LARGE", or the screen is narrower than 800 pixels.
bool WantsLargeSignon(int screenWidth);
bool WantsLargeSignon(const QString& appearanceScheme, int screenWidth);
// The introductory text's point size in the large layout.
int LargeIntroPointSize(int screenWidth);
