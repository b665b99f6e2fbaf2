#pragma once
// The conditional-formatting rules of a grid view: each rule is an expression over the view's
// columns ("[St Final]<0", "[Qte] >= 10 and [Client] = 'X'") with the background and text colours
// its matching cells take. The rules keep their stream form for the per-user store and paint
// through the view's cell-draw hook (the owning list calls Appliquer from it).

#include "kit/KvConditionsFormat.h"

#include <QtCore/QString>
#include <QtGui/QColor>
#include <vector>

class TGridTableView;
struct TGridCellDrawInfo;

struct TGridExpressionRule {
    QString Expression;
    QColor Background;
    QColor TextColor;
};

class TGridConditionalRules : public IKvConditionalFormatting {
public:
    explicit TGridConditionalRules(TGridTableView *AView) : FView(AView) {}

    const std::vector<TGridExpressionRule> &Rules() const { return FRules; }
    int Count() const { return int(FRules.size()); }
    // Whether a rule with that expression exists (compared without regard to case).
    bool RegleExiste(const QString &AExpression) const;
    void Add(const TGridExpressionRule &ARule) { FRules.push_back(ARule); }
    void Delete(int AIndex);
    void Clear() { FRules.clear(); }

    // Gives the cell the colours of the last rule whose expression holds for its record.
    void Appliquer(TGridCellDrawInfo &ACell) const;
    // Whether the expression holds for a record; an expression that cannot be read never holds.
    bool Evaluer(const QString &AExpression, int ARecordIndex) const;

    QByteArray SaveRulesToStream() const override;
    void LoadRulesFromStream(const QByteArray &data) override;

private:
    TGridTableView *FView;
    std::vector<TGridExpressionRule> FRules;
};
