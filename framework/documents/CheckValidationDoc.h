#pragma once
// What a document must satisfy before it is written: TCheckValidationDoc checks the stores, the
// credit ceiling of the third party and, for categories that ask for it, the fiscal identifiers
// of the third party and the payment mode against the paid amount; the user is told through the
// prompts service and may pass over the optional checks. Also the small catalogue of numbered
// document errors and the exception that carries one.

#include "platform/Exception.h"

#include <QtCore/QString>
#include <cstdint>
#include <vector>

class TFrBaseDoc;

// The checks run once for one save; the frame makes the checker through CreerValidation.
class TCheckValidationDoc {
public:
    explicit TCheckValidationDoc(TFrBaseDoc *ADoc);
    virtual ~TCheckValidationDoc();
    TCheckValidationDoc(const TCheckValidationDoc &) = delete;
    TCheckValidationDoc &operator=(const TCheckValidationDoc &) = delete;

    // The checks with their dialogs; false when the document may not be saved.
    virtual bool CheckErrorBeforeSaveDoc();

    // Each answers true when the document passes and otherwise leaves its text in FStringErreur.
    bool VerifierMagasins();
    bool VerifierSolde();
    bool VerifierIdentifiantsFiscaux();
    bool VerifierModeReglement();

    // Which checks apply to the document.
    bool AvecControleFiscal() const;
    bool AvecControleReglement() const;
    bool AvecControleMarge() const;
    bool AvecControlePrix() const;
    bool AvecControleQuantite() const;

    bool FlgCheck() const { return FFlgCheck; }
    const QString &StringErreur() const { return FStringErreur; }

protected:
    int KindParams() const;
    int KindCategorie() const;

    bool FFlgCheck = false; // the optional checks run
    QString FStringErreur;  // the text of the last failed check
    TFrBaseDoc *FDoc;       // not owned
};

// The numbered errors of the document screens, registered once for the process.
class TMessageDocError {
public:
    TMessageDocError();
    // The catalogue of the process, filled with the ten document errors on first use.
    static TMessageDocError &Instance();

    void adderror(int Acode, const QString &Amessage);
    // The message of the first entry with that code; "Error inconnue :" and the code otherwise.
    QString GetMessage(int Acode) const;
    int Count() const { return FCount; }

private:
    struct Tmess {
        int Fcode = 0;
        QString Fmessage;
    };
    std::vector<Tmess> FData;
    int FCount = 0;
};

// A document error by its code; aInfo, when given, comes first on its own line.
class EDocEditError : public Exception {
public:
    EDocEditError(int Acode, const QString &aInfo = QString());
    QString ClassName() const override { return QStringLiteral("EDocEditError"); }
    uint16_t Fcode;
    QString Fmessage;
};
