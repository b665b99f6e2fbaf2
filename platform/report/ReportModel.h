#pragma once
// The report model: a report (name, description, variables, two passes, a Pascal script) made of
// pages; a data page holds connection and query components, a report page holds bands, and a band
// holds objects (texts, lines, rectangles, pictures) and, for data bands, the bands that belong to
// it (groups, details, footers). Every object is a node with a kind, a name, properties kept in
// the order they were set (so that a stored report saves back to the same bytes) and children at
// any depth. Lengths are millimetres.

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;

// Object kinds the engine knows. Callers may add components of their own kinds on a data page.
namespace RptKind {
inline const QString Page = QStringLiteral("Page");
inline const QString DataPage = QStringLiteral("DataPage");
inline const QString ReportTitle = QStringLiteral("ReportTitle");
inline const QString ReportSummary = QStringLiteral("ReportSummary");
inline const QString PageHeader = QStringLiteral("PageHeader");
inline const QString PageFooter = QStringLiteral("PageFooter");
inline const QString ColumnHeader = QStringLiteral("ColumnHeader");
inline const QString ColumnFooter = QStringLiteral("ColumnFooter");
inline const QString MasterData = QStringLiteral("MasterData");
inline const QString DetailData = QStringLiteral("DetailData");
inline const QString GroupHeader = QStringLiteral("GroupHeader");
inline const QString GroupFooter = QStringLiteral("GroupFooter");
inline const QString Footer = QStringLiteral("Footer");
inline const QString Text = QStringLiteral("Text");
inline const QString Line = QStringLiteral("Line");
inline const QString Rectangle = QStringLiteral("Rectangle");
inline const QString Picture = QStringLiteral("Picture");
inline const QString Parameter = QStringLiteral("Parameter");
bool IsBand(const QString &AKind);
bool IsDataBand(const QString &AKind);
} // namespace RptKind

// One node of a report: page, band, object, component or query parameter.
class TRptObject {
public:
    TRptObject(QString AKind, QString AName) : FKind(std::move(AKind)), FName(std::move(AName)) {}
    TRptObject(const TRptObject &) = delete;
    TRptObject &operator=(const TRptObject &) = delete;

    const QString &Kind() const { return FKind; }
    const QString &Name() const { return FName; }
    void SetName(const QString &v) { FName = v; }
    TRptObject *Parent() const { return FParent; }

    // Properties by name, in the order first set.
    QString Prop(const QString &AName, const QString &ADefault = QString()) const;
    bool HasProp(const QString &AName) const;
    void SetProp(const QString &AName, const QString &AValue);
    double Num(const QString &AName, double ADefault = 0) const;
    void SetNum(const QString &AName, double AValue);
    bool Flag(const QString &AName, bool ADefault = false) const;
    void SetFlag(const QString &AName, bool AValue);
    const QList<QPair<QString, QString>> &Props() const { return FProps; }

    const std::vector<std::unique_ptr<TRptObject>> &Children() const { return FChildren; }
    // Adds a child owned by this node and answers it.
    TRptObject &Add(const QString &AKind, const QString &AName = QString());
    TRptObject &Add(std::unique_ptr<TRptObject> AChild);
    // Drops the direct children for which APred answers true (a band's generated cells).
    void RemoveChildren(const std::function<bool(const TRptObject &)> &APred);
    // The first node of that name at any depth below this one (itself included), or null.
    TRptObject *Find(const QString &AName);
    // Every node below this one, depth first, in order.
    void Walk(const std::function<void(TRptObject &)> &AVisit);
    std::unique_ptr<TRptObject> Clone() const;

private:
    QString FKind;
    QString FName;
    QList<QPair<QString, QString>> FProps;
    std::vector<std::unique_ptr<TRptObject>> FChildren;
    TRptObject *FParent = nullptr;
};

// A query's parameter: filled before the query opens from its expression, typed by DataType
// ("String", "Integer", "Float", "Date", "DateTime", "Time", "Boolean").
struct TRptParam {
    QString Name;
    QString Expression;
    QString DataType;
};

// A named report variable. Its value is a value, never an expression.
struct TRptVariable {
    QString Name;
    QString Value;
};

class TRptReport {
public:
    TRptReport();
    ~TRptReport();

    QString Name;
    QString Description;
    bool TwoPasses = false;
    QString Script; // Pascal declarations (procedures, functions, variables) of the events
    // The file the report was last loaded from or is to be saved to; never stored in it.
    QString FileName;
    std::vector<TRptVariable> Variables;

    // Pages: kind Page or DataPage.
    TRptObject &Root() { return *FRoot; }
    const TRptObject &Root() const { return *FRoot; }
    TRptObject &AddPage(const QString &AName);
    TRptObject &AddDataPage(const QString &AName);
    std::vector<TRptObject *> Pages(const QString &AKind = RptKind::Page) const;
    TRptObject *Find(const QString &AName) { return FRoot->Find(AName); }

    // Variables: answers the value, or an empty text when the name is unknown (case ignored).
    bool HasVariable(const QString &AName) const;
    QString Variable(const QString &AName) const;
    void SetVariable(const QString &AName, const QString &AValue);

    // Query components of every data page, at any depth: the nodes that carry an "SQL" text.
    std::vector<TRptObject *> Queries() const;
    static std::vector<TRptParam> Params(const TRptObject &AQuery);
    static void AddParam(TRptObject &AQuery, const TRptParam &AParam);

    void Clear();
    // Load and save our stored format (see ReportXml.h); raise Exception on error.
    void LoadFromFile(const QString &AFileName);
    void SaveToFile(const QString &AFileName) const;
    void LoadFromStream(QIODevice &AStream);
    void SaveToStream(QIODevice &AStream) const;
    void LoadFromBytes(const QByteArray &ABytes);
    QByteArray SaveToBytes() const;

    // The text raised for any content that is not a report of our format.
    static QString FormatNonReconnu();

private:
    std::unique_ptr<TRptObject> FRoot;
};
