/*
 * Runs the checks in a fixed order before a save and stops at the first one that refuses it. The
 * store and balance checks always run and block the save; the fiscal and payment checks run only
 * when FFlgCheck is set, and the user may ignore them. A failing check leaves its text in
 * FStringErreur, which CheckErrorBeforeSaveDoc shows before another check can overwrite it. The
 * kind comes from two sources, the opening parameters and the category, and each rule names the
 * one it uses. The numbered error catalogue below supplies the text of EDocEditError.
 */
#include "framework/documents/CheckValidationDoc.h"

#include "data/KvDomainTypes.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/documents/CatFactureInfo.h"
#include "framework/documents/FrBaseDocument.h"
#include "framework/documents/ModuleFacture.h"
#include "platform/FormatFloat.h"
#include "platform/dataset/DataSet.h"
#include "platform/messenger/Messenger.h"
#include "platform/prompts/Prompts.h"

#include <initializer_list>

namespace {

// Both bounds are included, so a single kind is written twice, as in {18, 18}. The fallback kind 0
// falls in none of the ranges used in this file.
bool KindInRanges(int AKind, std::initializer_list<std::pair<int, int>> ARanges) {
    for (const auto &[de, a] : ARanges)
        if (AKind >= de && AKind <= a)
            return true;
    return false;
}

// Transfers between two stores of the company.
bool EstTransfert(int AKind) {
    return AKind == 6 || AKind == 7;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TCheckValidationDoc

TCheckValidationDoc::TCheckValidationDoc(TFrBaseDoc *ADoc) : FDoc(ADoc) {
    // Fixed at construction: a category set on the document later does not change it. A read-only
    // document or one without a category skips the optional checks.
    FFlgCheck = !FDoc->readonly() && FDoc->CatInfo() && FDoc->CatInfo()->Flgcheckpoint();
}

TCheckValidationDoc::~TCheckValidationDoc() = default;

// An unset kind counts as 0, which no check here selects.
int TCheckValidationDoc::KindParams() const {
    return FDoc->InfoParams()->TypeX().value_or(0);
}

int TCheckValidationDoc::KindCategorie() const {
    return FDoc->CatInfo() ? FDoc->CatInfo()->Typex() : 0;
}

bool TCheckValidationDoc::CheckErrorBeforeSaveDoc() {
    const QString corriger = QStringLiteral("\rCorriger l'erreur");
    if (!VerifierMagasins()) {
        Prompts::ShowError(FStringErreur + corriger);
        return false;
    }
    if (!VerifierSolde()) {
        Prompts::ShowError(FStringErreur + corriger);
        return false;
    }
    if (FFlgCheck) {
        bool passe = true;
        // The switch test comes first, so the third party is read from the database only for the
        // kinds concerned.
        if (AvecControleFiscal() && !VerifierIdentifiantsFiscaux()) {
            if (Prompts::Confirm(FStringErreur + QStringLiteral("\rVoulez-vous compléter la ficher tièrs?"),
                                 pbOK | pbIgnore) == TPromptResult::OK) {
                // The record of the third party opens once the save has given up.
                FDoc->Messenger()->Post(TFrBaseDoc::WM_FICHETIERS);
                // Only OK gives up the save; any other answer leaves passe true and goes on to the
                // payment check.
                passe = false;
            }
        }
        // Skipped once the user has chosen to complete the third party, so a second dialog does
        // not follow.
        if (passe && AvecControleReglement() && !VerifierModeReglement()) {
            if (Prompts::Confirm(FStringErreur + QStringLiteral("\rVoulez-vous Corriger la valeur?"),
                                 pbOK | pbIgnore) == TPromptResult::OK)
                passe = false;
        }
        return passe;
    }
    return true;
}

bool TCheckValidationDoc::VerifierMagasins() {
    TKvModuleFacture *m = FDoc->ModFact();
    TKvPgDataSet *f = m->Facture();
    const TGUID mag = m->GetGuidField(f, QStringLiteral("mag_id"));
    const TGUID dest = m->GetGuidField(f, QStringLiteral("magdest_id"));
    // The departure store depends on the category's kind: kind 8 passes without one, kind 9 does
    // not. The transfer rules below go by the kind in the parameters instead.
    if (KindInRanges(KindCategorie(), {{1, 7}, {9, 10}, {13, 16}, {18, 18}, {26, 26}, {28, 31}, {33, 33}}) &&
        mag.IsEmpty()) {
        FStringErreur = QStringLiteral("Choix du magasin expéduteur incorrect");
        return false;
    }
    if (!EstTransfert(KindParams()))
        return true;
    if (dest.IsEmpty()) {
        FStringErreur = QStringLiteral("Choix du magasin déstinataire incorrect");
        return false;
    }
    // The destination is known to be filled here, so equality means a real store sent to itself.
    if (dest == mag) {
        FStringErreur =
            QStringLiteral("Magasin expéditeur et magasin destinateur ne peuvent pas être identiques");
        return false;
    }
    // The third party is read from the document row, not from the store, so codecli_id must be
    // filled before this check runs.
    if (m->GetGuidField(f, QStringLiteral("codecli_id")).IsEmpty()) {
        FStringErreur = QStringLiteral("Le magasin déstinataire n'a pas de tiers associé");
        return false;
    }
    return true;
}

bool TCheckValidationDoc::VerifierSolde() {
    if (!FDoc->AfficherSoldes())
        return true;
    // Only kind 1 has a ceiling, and a ceiling below 1 means no limit. Reaching it is allowed:
    // with a ceiling of 1000, a final balance of 1000 passes and 1000.01 is refused.
    if (KindParams() != 1 || FDoc->SoldeMax() < 1 || FDoc->SoldeFinal() <= FDoc->SoldeMax())
        return true;
    const QString masque = QStringLiteral("#,0.00");
    FStringErreur = QStringLiteral("Le solde final du client :") + FormatFloat(masque, FDoc->SoldeFinal()) +
                    QStringLiteral(" est supéreur au soldeMax :") + FormatFloat(masque, FDoc->SoldeMax());
    return false;
}

bool TCheckValidationDoc::VerifierIdentifiantsFiscaux() {
    const TGUID tiers = FDoc->InfoParams()->CodeCli();
    // Without a third party, or when its row is not found, there is nothing to complete and the
    // check passes.
    if (tiers.IsEmpty())
        return true;
    auto q = TKvPgSql::CreateRead(QStringLiteral("select C.ADRESSE, C.REGCOM, C.MATFISCAL, C.ARTIMPOS, "
                                                 "C.NIS, C.ACTIVITE from CLIENT C where C.id = :id"),
                                  true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(tiers);
    q->Execute();
    if (q->Eof())
        return true;
    static const struct {
        const char *champ, *message;
    } champs[] = {
        {"MATFISCAL", "L'identifiant fiscal du tiers est manquant"},
        {"REGCOM", "Le registre de commerce du tiers est manquant"},
        {"ARTIMPOS", "Le numéro d'article du tiers est manquant"},
        {"NIS", "Le numéro d'identifiant statistique du tiers est manquant"},
        {"ACTIVITE", "Le nom d'activité du tiers est manquant"},
    };
    // The first blank field in table order gives the message, so several missing identifiers are
    // reported one save at a time. A value made only of spaces counts as missing.
    for (const auto &c : champs)
        if (q->AsString(QLatin1String(c.champ)).trimmed().isEmpty()) {
            // The messages hold accented letters in UTF-8, unlike the plain ASCII column names,
            // hence the different conversion.
            FStringErreur = QString::fromUtf8(c.message);
            return false;
        }
    return true;
}

bool TCheckValidationDoc::VerifierModeReglement() {
    const TGUID mode = FDoc->InfoParams()->Codereglement();
    if (mode.IsEmpty())
        return true;
    auto q = TKvPgSql::CreateRead(QStringLiteral("select r.codecompte_id from reglement r where r.id = :id"),
                                  true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(mode);
    q->Execute();
    // A mode linked to an account accepts whatever amount was paid; the amount matters only when
    // codecompte_id is empty.
    if (q->Eof() || !q->AsUuid(0).IsEmpty())
        return true;
    // Only an amount of exactly zero passes; a negative one fails like a positive one.
    if (FDoc->ModFact()->Facture()->FieldByName(QStringLiteral("MONTANTPAYE"))->AsFloat() == 0)
        return true;
    FStringErreur = QStringLiteral("Montant Payé <> 0 alors que le mode de règlement ne correspond à aucun "
                                   "mouvement de trésorerie.");
    return false;
}

bool TCheckValidationDoc::AvecControleFiscal() const {
    return KindIn(KindParams(), {1, 2, 22, 32});
}

// Tests the category's kind, whereas AvecControleFiscal tests the kind in the parameters.
bool TCheckValidationDoc::AvecControleReglement() const {
    return KindInRanges(KindCategorie(), {{1, 5}, {13, 16}, {20, 22}, {26, 26}, {29, 30}, {32, 32}});
}

bool TCheckValidationDoc::AvecControleMarge() const {
    return KindParams() == 1 && FDoc->SupportCatStock(false);
}

// From 1 to 33, the kinds left out are 10 to 20, 23 to 25, and 28.
bool TCheckValidationDoc::AvecControlePrix() const {
    return KindInRanges(KindCategorie(), {{1, 9}, {21, 22}, {26, 27}, {29, 33}});
}

// Shares the price ranges, so a change to them also changes which documents have their quantities
// checked.
bool TCheckValidationDoc::AvecControleQuantite() const {
    return AvecControlePrix();
}

// ---------------------------------------------------------------------------------------------
// TMessageDocError and EDocEditError

TMessageDocError::TMessageDocError() = default;

TMessageDocError &TMessageDocError::Instance() {
    // The local static is filled once, on first use, even if several threads arrive together.
    static TMessageDocError catalogue = [] {
        TMessageDocError c;
        const char *const messages[] = {"Document introuvable",
                                        "Catégorie Document introuvable",
                                        "Tiers manquant",
                                        "Document déja ouvert",
                                        "Catégorie de document manquante",
                                        "Catégorie de tiers manquante",
                                        "Mode de règlement manquant",
                                        "Index hors limite",
                                        "Mode règlement pour ce type de dcument n'éxiste pas",
                                        "Type document incompatible avec l'argument de creation"};
        // Codes follow the position in the list: 3 is "Tiers manquant". Add new messages at the
        // end, since inserting one would renumber those after it.
        int code = 1;
        for (const char *m : messages)
            c.adderror(code++, QString::fromUtf8(m));
        return c;
    }();
    return catalogue;
}

void TMessageDocError::adderror(int Acode, const QString &Amessage) {
    // FCount, not the vector's size, is the number of entries. The storage grows by 32 slots, so
    // after the ten document errors it holds 32 slots with 22 still blank.
    if (FCount == int(FData.size()))
        FData.resize(FData.size() + 32);
    FData[size_t(FCount)] = Tmess{Acode, Amessage};
    ++FCount;
}

QString TMessageDocError::GetMessage(int Acode) const {
    // Stopping at FCount keeps the blank slots, whose code is 0, from answering for code 0.
    for (int i = 0; i < FCount; ++i)
        if (FData[size_t(i)].Fcode == Acode)
            return FData[size_t(i)].Fmessage;
    return QStringLiteral("Error inconnue :") + QString::number(Acode);
}

// The base starts with an empty text because Fmessage is built after it; SetMessage then hands
// over the full text. With aInfo "X" and code 3 the result is "X", a carriage return, then "Tiers
// manquant".
EDocEditError::EDocEditError(int Acode, const QString &aInfo)
    : Exception(QString()), Fcode(uint16_t(Acode)),
      Fmessage((aInfo.isEmpty() ? QString() : aInfo + QLatin1Char('\r')) +
               TMessageDocError::Instance().GetMessage(Acode)) {
    SetMessage(Fmessage);
}
