#pragma once
// TKv7ConditionFormatStore: keeps the conditional-formatting rules of one grid per user, window
// class and category in the dossier table CONDITIONSFORMAT.

#include "platform/Guid.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <memory>
#include <optional>

// What the store needs of a grid's conditional-formatting rules: their stream form. The rules
// object of the grid layer implements it; the inner format of the stream is its own.
class IKvConditionalFormatting {
public:
    virtual ~IKvConditionalFormatting() = default;
    // The rules as bytes; empty when there are none.
    virtual QByteArray SaveRulesToStream() const = 0;
    // Replaces the rules by those of the bytes.
    virtual void LoadRulesFromStream(const QByteArray &data) = 0;
};

// The saved rules of (user, category, name) as read beforehand: null bytes when there is no row.
struct TReglesLues {
    TGUID User;
    int Cat = 0;
    QString Nom;
    QByteArray Regles;
    bool Trouvees = false;
};

class TKvPgSql;

class TKv7ConditionFormatStore : public QObject {
public:
    explicit TKv7ConditionFormatStore(QObject *AOwner = nullptr);

    // The grid's rules, set by the owning frame before each call (not owned).
    IKvConditionalFormatting *ConditionalFormatting() const { return FConditionalFormatting; }
    void SetConditionalFormatting(IKvConditionalFormatting *v) { FConditionalFormatting = v; }

    // Loads the saved rules of (user, category, name) into the rules object; leaves them
    // unchanged when there is no row. Nothing for an empty user or name. Errors reach the caller.
    void RestoreFrom(const TGUID &AidUser, int Acat, const QString &aname);
    // The row of (user, category, name), for a window that reads before it builds itself;
    // raises on a failure. The next RestoreFrom of the same key takes what SetReglesLues gave
    // instead of reading.
    static TReglesLues LireRegles(const TGUID &AidUser, int Acat, const QString &aname);
    // The same in two steps, to read it with others (TKvPgSql::ExecuteTogether): the statement
    // (none for an empty user or name), then its rules.
    static std::unique_ptr<TKvPgSql> RequeteRegles(const TGUID &AidUser, int Acat, const QString &aname);
    static TReglesLues ReglesDe(const TKvPgSql *AExecutee, const TGUID &AidUser, int Acat,
                                const QString &aname);
    void SetReglesLues(TReglesLues ARegles);
    // Saves the rules (NULL when there are none) under (user, category, name), replacing a saved
    // row. Nothing for an empty user or name. Errors reach the caller.
    void Storeto(const TGUID &AidUser, int Acat, const QString &aname);

private:
    bool Guards(const TGUID &AidUser, const QString &aname) const;
    IKvConditionalFormatting *FConditionalFormatting = nullptr;
    std::optional<TReglesLues> FReglesLues;
};
