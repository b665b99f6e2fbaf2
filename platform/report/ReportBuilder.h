#pragma once
// Reports made in code (pay slips, registers): small handles over the nodes of a TRptReport whose
// setters answer the handle, so that a layout reads top to bottom. Lengths are millimetres.
//
//   TRptReport r;
//   TRptBuilder b(r);
//   b.Name("Livre de paie").Variable("Periode", "Janvier 2025")
//    .Function("function Arrondi(V: Double): Double", "PAIE", "Arrondit au dinar", arrondi);
//   TRptPageBuilder p = b.Page("Page1").Landscape().Margins(10, 10, 10, 10);
//   TRptBandBuilder m = p.Band(RptKind::MasterData, "Salaries", 5).DataSet("Salaries");
//   m.Text("Nom", "[<Salaries.\"NOM\">]").At(0, 0, 60, 5).Font("Arial", 9, true);
//   m.Band(RptKind::GroupHeader, "Service", 6).Condition("<Salaries.\"SERVICE\">");
//   TRptEngine e(r);
//   b.Install(e);                  // the user functions
//   e.AddDataSet("Salaries", &rows);
//   e.PrepareReport();

#include "platform/report/ReportEngine.h"

#include <QtGui/QColor>

// Frame sides of a text or a rectangle.
namespace RptFrame {
constexpr int Left = 1, Top = 2, Right = 4, Bottom = 8, All = 15;
}

// Settings every printed object shares.
template <class Self> class TRptObjectSettings {
public:
    TRptObject &Object() const { return *FObj; }
    Self &At(double ALeft, double ATop, double AWidth, double AHeight);
    Self &Set(const QString &AProp, const QString &AValue);
    Self &Visible(bool AVisible);
    Self &Frame(int ASides, const QColor &AColor = Qt::black, double AWidthPt = 0.5);
    Self &Fill(const QColor &AColor);

protected:
    explicit TRptObjectSettings(TRptObject &AObj) : FObj(&AObj) {}
    Self &Me() { return static_cast<Self &>(*this); }
    TRptObject *FObj;
};

// A text, line, rectangle or picture.
class TRptObjectBuilder : public TRptObjectSettings<TRptObjectBuilder> {
public:
    explicit TRptObjectBuilder(TRptObject &AObj) : TRptObjectSettings(AObj) {}
    TRptObjectBuilder &Font(const QString &AName, double ASizePt, bool ABold = false, bool AItalic = false);
    TRptObjectBuilder &FontColor(const QColor &AColor);
    TRptObjectBuilder &Align(Qt::Alignment AAlign);
    // A number mask of FormatFloat ("#,0.00"), or "%2.2n" (thousands separators, 2 decimals),
    // "%.3f" (fixed), "%d" (whole).
    TRptObjectBuilder &Format(const QString &AMask);
    // A number equal to zero prints as an empty text.
    TRptObjectBuilder &HideZeros(bool AHide = true);
    TRptObjectBuilder &WordWrap(bool AWrap = true);
    TRptObjectBuilder &Stretch(bool AStretch = true);
    TRptObjectBuilder &Color(const QColor &AColor); // of a line
    TRptObjectBuilder &OnBeforePrint(const QString &AScript);
    // An object placed inside this one (kept at any depth, saved and loaded with the report).
    TRptObjectBuilder Child(const QString &AKind, const QString &AName);
};

// A band: its objects and, for a data band, the bands that belong to it.
class TRptBandBuilder : public TRptObjectSettings<TRptBandBuilder> {
public:
    explicit TRptBandBuilder(TRptObject &ABand) : TRptObjectSettings(ABand) {}
    TRptBandBuilder &Height(double AHeight);
    TRptBandBuilder &DataSet(const QString &ADataSet);
    // The expression whose change starts a new group (a group header).
    TRptBandBuilder &Condition(const QString &AExpression);
    TRptBandBuilder &StartNewPage(bool AStart = true);
    TRptBandBuilder &OnBeforePrint(const QString &AScript);
    // Group headers and footers, details and footers of a data band.
    TRptBandBuilder Band(const QString &AKind, const QString &AName, double AHeight);
    // A text holding literal parts, "[expression]", "<Variable>" and "<DataSet."FIELD">".
    TRptObjectBuilder Text(const QString &AName, const QString &AText);
    TRptObjectBuilder Line(const QString &AName);
    TRptObjectBuilder Rectangle(const QString &AName);
    TRptObjectBuilder Picture(const QString &AName, const QByteArray &AImage);
    TRptObjectBuilder PictureField(const QString &AName, const QString &ADataSet, const QString &AField);
};

class TRptPageBuilder {
public:
    explicit TRptPageBuilder(TRptObject &APage) : FPage(&APage) {}
    TRptObject &Object() const { return *FPage; }
    TRptPageBuilder &Paper(double AWidth, double AHeight);
    // Turns the paper: the longer side becomes the width.
    TRptPageBuilder &Landscape();
    TRptPageBuilder &Portrait();
    TRptPageBuilder &Margins(double ALeft, double ATop, double ARight, double ABottom);
    // One page as long as its bands (a till receipt).
    TRptPageBuilder &EndlessHeight(bool AEndless = true);
    TRptBandBuilder Band(const QString &AKind, const QString &AName, double AHeight);

private:
    TRptObject *FPage;
};

class TRptBuilder {
public:
    explicit TRptBuilder(TRptReport &AReport) : FReport(AReport) {}
    TRptReport &Report() const { return FReport; }
    TRptBuilder &Name(const QString &AName);
    TRptBuilder &Description(const QString &ADescription);
    TRptBuilder &TwoPasses(bool ATwoPasses = true);
    // Pascal declarations (procedures, functions, variables) the events may call.
    TRptBuilder &Script(const QString &ADeclarations);
    // A named variable; its value is printed as it stands, never read as an expression.
    TRptBuilder &Variable(const QString &AName, const QString &AValue);
    // A user function offered to expressions and scripts ("function Nom(A: Double): String").
    TRptBuilder &Function(const QString &ASyntax, const QString &ACategory, const QString &ADescription,
                          TPsCallback ACallback);
    const std::vector<TRptFunction> &Functions() const { return FFunctions; }
    // Gives the user functions to an engine of this report.
    void Install(TRptEngine &AEngine) const;

    TRptPageBuilder Page(const QString &AName);
    TRptObject &DataPage(const QString &AName);

private:
    TRptReport &FReport;
    std::vector<TRptFunction> FFunctions;
};
