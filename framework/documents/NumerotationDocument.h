#pragma once
// The number of a document: made by the dossier database from its category's mask, a counter,
// the store's tag and the date, then moved forward while a live document of the period already
// carries it. A preview only reads the counter; a consuming call (inside the save's transaction)
// advances it, or, for a category without counter, serialises the savers of the category and
// period so that two workstations never take the same highest number plus one.
//
// The loop runs over a small backend so that it can be checked without a server; the dossier
// backend sends the statements.

#include "platform/DateTime.h"
#include "platform/Guid.h"

#include <QtCore/QString>
#include <cstdint>
#include <optional>

class TKvPgDataBase;

// How a candidate number is made.
enum class TNumerotationForme {
    Consommer,      // the counter is advanced (one value per try)
    ApercuCompteur, // the counter is read; the offset moves the candidate
    PlusGrand,      // the highest counter of the category's live documents plus one, plus the offset
};

// The category's numbering inputs; a category not found keeps these starting values.
struct TNumerotationCategorie {
    QString fmtcode = QStringLiteral("#####");
    bool usecompteur = false;
    int32_t typex = 0;
    QString tag;
};

struct TNumerotationDemande {
    TNumerotationForme Forme = TNumerotationForme::ApercuCompteur;
    QString fmt;
    QString tag;
    TDateTime dt = 0;
    TGUID periode; // empty: the session's current period
    int32_t typex = 0;
    TGUID cat;          // PlusGrand only
    int32_t offset = 0; // not for Consommer
};

struct TNumerotationCandidat {
    int32_t cnt = 0;
    QString numfact;
    bool collision = false;
};

class INumerotationBackend {
public:
    virtual ~INumerotationBackend() = default;
    virtual bool Connecte() = 0;
    // The category's mask, counter switch and kind with the store's tag; none when not found.
    virtual std::optional<TNumerotationCategorie> LireCategorie(const TGUID &ACat, const TGUID &AMag) = 0;
    virtual QString LireTag(const TGUID &AMag) = 0;
    // Held until the end of the caller's transaction.
    virtual void VerrouillerCategorie(const TGUID &ACat, const TGUID &APeriode) = 0;
    // One candidate; none when the statement returns no row.
    virtual std::optional<TNumerotationCandidat> Candidat(const TNumerotationDemande &ADemande) = 0;
};

// The statements on a dossier connection (the accessor's one when none is given).
class TNumerotationPg : public INumerotationBackend {
public:
    explicit TNumerotationPg(TKvPgDataBase *ADatabase = nullptr) : FDatabase(ADatabase) {}
    bool Connecte() override;
    std::optional<TNumerotationCategorie> LireCategorie(const TGUID &ACat, const TGUID &AMag) override;
    QString LireTag(const TGUID &AMag) override;
    void VerrouillerCategorie(const TGUID &ACat, const TGUID &APeriode) override;
    std::optional<TNumerotationCandidat> Candidat(const TNumerotationDemande &ADemande) override;

private:
    TKvPgDataBase *Database() const;
    TKvPgDataBase *FDatabase;
};

// Tries before a mask that gives no free number is given up.
constexpr int NumerotationEssaisMax = 100;

// The next number of a category. ADate 0 or less means now; ACompteur is the counter value the
// number was made from (0 when none was read). Empty with 0 while the dossier is disconnected.
QString ProchainNumeroDocument(INumerotationBackend &ABackend, const TGUID &APeriode, const TGUID &ACat,
                               const TGUID &AMag, TDateTime ADate, bool AConsommer, int32_t &ACompteur);
QString ProchainNumeroDocument(const TGUID &APeriode, const TGUID &ACat, const TGUID &AMag, TDateTime ADate,
                               bool AConsommer, int32_t &ACompteur);
QString ProchainNumeroDocument(const TGUID &APeriode, const TGUID &ACat, const TGUID &AMag, TDateTime ADate,
                               bool AConsommer);
