#pragma once
// The report engine: walks a report's bands over its datasets and lays them out on prepared
// pages of positioned primitives that keep their source values. Expressions ("[...]" in texts,
// group conditions, query parameters) and the bands' OnBeforePrint scripts run through the Pascal
// interpreter, and only while a report runs. Inside an expression "<Name>" is a report variable
// or a system value (Page, TotalPages, Line, Date, Time) and "<DataSet."FIELD">" a field of a
// dataset's current row; SUM, COUNT, MIN, MAX and AVG aggregate over the rows of a data band.
//
//   TRptEngine e(report);
//   e.AddDataSet(QStringLiteral("DataSet"), &userDataSet);
//   e.PrepareReport();            // clears the pages prepared before; PrepareReport(false) appends
//   RptExportPdf(e.Prepared(), fileName);

#include "platform/pascal/PascalHost.h"
#include "platform/report/ReportModel.h"

#include <QtCore/QHash>
#include <QtCore/QRectF>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class TDataSet;
class TPascalScript;

// The one interface the engine walks rows through.
class IRptDataSet {
public:
    virtual ~IRptDataSet() = default;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool Eof() const = 0;
    virtual QStringList Fields() const = 0;
    // The current row's value of a field (invalid QVariant for null).
    virtual QVariant Value(const QString &AField) const = 0;
};

// A dataset answered by its owner's callbacks ("DataSet" of the grid list report).
class TRptUserDataSet : public IRptDataSet {
public:
    QStringList FieldNames;
    std::function<void()> OnFirst;
    std::function<void()> OnNext;
    std::function<bool()> OnCheckEOF;
    std::function<QVariant(const QString &)> OnGetValue;

    void First() override;
    void Next() override;
    bool Eof() const override;
    QStringList Fields() const override { return FieldNames; }
    QVariant Value(const QString &AField) const override;
};

// The rows of a dataset of the platform dataset layer (an open TDataSet, not owned).
class TRptDataSetAdapter : public IRptDataSet {
public:
    explicit TRptDataSetAdapter(TDataSet &ADataSet) : FDataSet(ADataSet) {}
    void First() override;
    void Next() override;
    bool Eof() const override;
    QStringList Fields() const override;
    QVariant Value(const QString &AField) const override;

private:
    TDataSet &FDataSet;
};

// Query components: a caller registers, for a component kind placed on data pages, how to open
// it. The engine hands over the query node and its parameters' values, evaluated in order.
using TRptOuvertureRequete = std::function<std::unique_ptr<IRptDataSet>(
    const TRptObject &AQuery, const std::vector<std::pair<TRptParam, QVariant>> &AParams)>;
void InscrireComposantRapport(const QString &AKind, TRptOuvertureRequete AOuvrir);
void RetirerComposantRapport(const QString &AKind);
// The script class the components of a kind have in report scripts: a named component becomes a
// variable of that class (the class comes from a registered script module) whose instance is
// the component's node.
void InscrireClasseComposantRapport(const QString &AKind, const QString &AClassName);
void RetirerClasseComposantRapport(const QString &AKind);
// Evaluates an expression of the report being prepared on this thread, AObj as its current
// object; raises when no report is being prepared.
QVariant RptEvaluerEnCours(const QString &AExpression, const TRptObject &AObj);
// True while a report is being prepared on this thread.
bool RptEnCours();

// One positioned piece of a prepared page (millimetres from the page's top-left corner).
struct TRptPrimitive {
    enum Kind : uint8_t { TextKind, LineKind, RectKind, PictureKind };
    Kind K = TextKind;
    QRectF Box;
    QString Text;   // what is printed
    QVariant Value; // the source value of a text made of one expression
    QString Object; // the model object's name
    int Band = 0;   // serial of the printed band, the same for every primitive of one printing
    QString FontName = QStringLiteral("Arial");
    double FontSize = 10; // points
    bool Bold = false;
    bool Italic = false;
    QColor FontColor = Qt::black;
    Qt::Alignment Align = Qt::AlignLeft | Qt::AlignTop;
    bool WordWrap = false;
    int Frame = 0; // sides: 1 left, 2 top, 4 right, 8 bottom
    QColor FrameColor = Qt::black;
    double FrameWidth = 0.5; // points
    QColor Fill;             // invalid: none
    QByteArray Image;        // a picture's bytes
};

struct TRptPreparedPage {
    double Width = 210;
    double Height = 297;
    // The paper source the page is printed from (a QPrinter::PaperSource number; -1: the
    // printer's own) and the duplex mode of the job (0 the printer's own, 1 vertical, 2
    // horizontal, 3 one side), from the report page's "Bin", "BinOtherPages" and "Duplex".
    int Bin = -1;
    int Duplex = 0;
    std::vector<TRptPrimitive> Items;
};

using TRptPreparedPages = std::vector<TRptPreparedPage>;

// A user function offered to expressions and scripts, with its category and description.
struct TRptFunction {
    QString Syntax;
    QString Category;
    QString Description;
    TPsCallback Callback;
};

class TRptEngine {
public:
    explicit TRptEngine(TRptReport &AReport);
    ~TRptEngine();
    TRptEngine(const TRptEngine &) = delete;
    TRptEngine &operator=(const TRptEngine &) = delete;

    TRptReport &Report() { return FReport; }
    // A dataset the bands may name (not owned; replaces one of the same name).
    void AddDataSet(const QString &AName, IRptDataSet *ADataSet);
    void AddFunction(const TRptFunction &AFunction);
    const std::vector<TRptFunction> &Functions() const { return FFunctions; }

    // Lays the report out. AClear drops the pages prepared before, else the new pages follow
    // them. Raises Exception on a script or expression error, naming the object and position.
    void PrepareReport(bool AClear = true);
    TRptPreparedPages &Prepared() { return FPages; }
    const TRptPreparedPages &Prepared() const { return FPages; }
    // Pages of the last run (TotalPages of its second pass).
    int TotalPages() const { return FTotalPages; }

private:
    struct TRun;
    void RunPass(TRun &ARun);

    TRptReport &FReport;
    std::vector<std::pair<QString, IRptDataSet *>> FDataSets;
    std::vector<TRptFunction> FFunctions;
    TRptPreparedPages FPages;
    int FTotalPages = 0;
};
