#pragma once
// The employee's legal documents (work attestation, work certificate, work and salary
// attestation, final-settlement receipt), printed from the one JSON document that
// rh_document_salarie builds for the employee at an edition date; and the legal staff register,
// one line per contract movement of rh_registre_personnel. Each is a report shown in the preview.

#include "platform/DateTime.h"
#include "platform/Guid.h"
#include "platform/Json.h"
#include "platform/report/ReportEngine.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <memory>

class QWidget;
class TKvPgSql;
class TRptReport;

enum TTypeDocRH { tdrAttestation, tdrCertificat, tdrATS, tdrSTC };

// The readers of the JSON document (a member absent or null gives the default).
namespace DocRH {
// The value's text; a text blank after trimming gives the default (other texts stay untrimmed).
QString Texte(const TJsonValue &AObjet, const char *ACle, const QString &ADefaut);
// JSON true or false; other values are true for "true" (any case) and "1".
bool OuiNon(const TJsonValue &AObjet, const char *ACle, bool ADefaut);
// A JSON number, or a text read with its first "," as the decimal point; 0 when unreadable.
double Nombre(const TJsonValue &AObjet, const char *ACle);
// "yyyy-mm-dd…" as "dd/mm/yyyy"; a text of fewer than 10 characters gives "—".
QString DateTexte(const QString &AText);
// ",0.00" of the regional formats.
QString Montant(double AValeur);
// The ATS period "yyyy-mm-dd" as "mm/yyyy"; a shorter text as it stands.
QString PeriodeATS(const QString &AText);
} // namespace DocRH

class TDocumentRH {
public:
    // Loads the document of the employee at ADate (today when not positive) and builds the
    // report of the kind; raises on failure.
    TDocumentRH(const TGUID &AEmployeId, TTypeDocRH AType, TDateTime ADate);
    ~TDocumentRH();
    TDocumentRH(const TDocumentRH &) = delete;
    TDocumentRH &operator=(const TDocumentRH &) = delete;

    TTypeDocRH Type() const { return FType; }
    const TJsonValue &Json() const { return *FJson; }
    TRptReport &Report() { return *FReport; }
    // The certificate's contract table: the value of a field on a record.
    QVariant ValeurContrat(const QString &AField, int ARecord) const;
    TRptPreparedPages Preparer();
    void Afficher(QWidget *AOwner = nullptr);

private:
    void Construire();

    TTypeDocRH FType;
    std::unique_ptr<TJsonValue> FJson;
    std::unique_ptr<TRptReport> FReport;
    // the contracts of the certificate ("ContratsCert"); unused by the other kinds
    std::unique_ptr<TRptUserDataSet> FCertData;
    int FCertRecord = 0;
    int FVariables = 0;
};

// Raises "Sélectionnez un salarié…" for the empty id; otherwise builds, shows and frees.
void ImprimerDocumentRH(const TGUID &AEmployeId, TTypeDocRH AType, TDateTime ADate,
                        QWidget *AOwner = nullptr);
void ImprimerAttestationTravail(const TGUID &AEmployeId, TDateTime ADate, QWidget *AOwner = nullptr);
void ImprimerCertificatTravail(const TGUID &AEmployeId, TDateTime ADate, QWidget *AOwner = nullptr);
void ImprimerATS(const TGUID &AEmployeId, TDateTime ADate, QWidget *AOwner = nullptr);
void ImprimerSoldeToutCompte(const TGUID &AEmployeId, TDateTime ADate, QWidget *AOwner = nullptr);

class TRegistrePersonnelReport {
public:
    // Runs rh_registre_personnel for the employer (every one for the empty id) and the state
    // ("T" when empty); raises when there is no movement.
    TRegistrePersonnelReport(const TGUID &AEmployeurId, const QString &AEtat);
    ~TRegistrePersonnelReport();
    TRegistrePersonnelReport(const TRegistrePersonnelReport &) = delete;
    TRegistrePersonnelReport &operator=(const TRegistrePersonnelReport &) = delete;

    static const QStringList &Champs();
    // The data source's value of a field on a record (an empty text outside the rows).
    QString Valeur(const QString &AField, int ARecord) const;
    // The parameter sent to the function.
    const QString &Parametre() const { return FParametre; }
    TRptReport &Report() { return *FReport; }
    TRptPreparedPages Preparer();
    void Afficher(QWidget *AOwner = nullptr);

private:
    void Construire();

    std::unique_ptr<TKvPgSql> FPg;
    std::unique_ptr<TRptReport> FReport;
    TRptUserDataSet FData;
    int FRecord = 0;
    QString FParametre;
};

void ImprimerRegistrePersonnel(const TGUID &AEmployeurId, const QString &AEtat, QWidget *AOwner = nullptr);
