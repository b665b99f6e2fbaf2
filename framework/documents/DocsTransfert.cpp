// New documents made from existing ones: a transfer into a target category, and payments for
// documents or for a third party. All end in GetNewDocument, which checks rights and exercise.

#include "data/KvCoreTypes.h"
#include "data/KvGroupRights.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvPgText.h"
#include "framework/documents/Docs.h"
#include "framework/documents/FoBaseDocument.h"
#include "platform/Exception.h"

#include <algorithm>
#include <functional>

namespace {

std::unique_ptr<TKvPgSql> Lecture(const QString &ASql) {
    return TKvPgSql::CreateRead(ASql, true);
}

// Fills in each source's category, third party and store; a document that no longer exists keeps
// what the caller gave.
void CompleterSources(QList<TInfoDocTransfert> &ASources) {
    auto q = Lecture(QStringLiteral("SELECT codecat_id, codecli_id, mag_id FROM facture WHERE id = :id"));
    for (TInfoDocTransfert &s : ASources) {
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(s.Code);
        q->Execute();
        if (!q->Eof()) {
            s.cat = q->AsUuid(0);
            s.codecli = q->AsUuid(1);
            s.mag = q->AsUuid(2);
        }
        q->Close();
    }
}

// Every source must be of a category the link category accepts; all but the first must belong to
// the chosen third party unless the link allows different third parties.
void VerifierTiersSources(const QList<TInfoDocTransfert> &ASources, const TGUID &ACatLien,
                          const TGUID &ACodeCli) {
    auto q = Lecture(QStringLiteral("SELECT dlf.flgclientdiff FROM doclienfacture dlf WHERE dlf.codecat_id = "
                                    ":catlien AND dlf.catfact_id = :copie"));
    for (int i = 0; i < ASources.size(); ++i) {
        const TInfoDocTransfert &s = ASources[i];
        q->ParamByName(QStringLiteral("catlien"))->SetAsGuid(ACatLien);
        q->ParamByName(QStringLiteral("copie"))->SetAsGuid(s.cat);
        q->Execute();
        if (q->Eof()) {
            auto d = Lecture(QStringLiteral(
                "SELECT c.raisonsociale, f.datefact, f.numfact, cf.categorie FROM facture f\r\n"
                "JOIN catfacture cf ON cf.id = f.codecat_id\r\n"
                "LEFT JOIN client c ON c.id = f.codecli_id WHERE f.id = :code"));
            d->ParamByName(QStringLiteral("code"))->SetAsGuid(s.Code);
            d->Execute();
            QString categorie, tiers, numero, date;
            if (!d->Eof()) {
                tiers = d->AsString(0);
                date = d->AsIsNull(1) ? QString() : PgText::DateTimeToStr(d->AsDateTime(1));
                numero = d->AsString(2);
                categorie = d->AsString(3);
            }
            throw Exception(QStringLiteral("Le document : ") + categorie +
                            QStringLiteral(" n'existe pas dans cette catégorie de liaison") +
                            QLatin1Char('\r') + tiers + QLatin1Char('\r') + numero + QLatin1Char('\r') +
                            date);
        }
        const bool clientDiff = q->AsBoolean(0);
        q->Close();
        if (i > 0 && !clientDiff && s.codecli != ACodeCli)
            throw Exception(QStringLiteral("Liaison entre tiers différents non autorisée"));
    }
}

// Adds the payment categories of the rows (id, categorie) that the group may add to; with
// ANomsUniques a name already in the list is not added twice.
void AjouterCategoriesReglement(TKvPgSql &AQuery, TChoixItemList &AItems, bool ANomsUniques) {
    AQuery.Execute();
    while (!AQuery.Eof()) {
        const TGUID id = AQuery.AsUuid(0);
        const QString nom = AQuery.AsString(1);
        const bool dejaLa =
            ANomsUniques && std::any_of(AItems.cbegin(), AItems.cend(),
                                        [&nom](const TChoixItem &it) { return it.first == nom; });
        if (!dejaLa && (GetAccessCompe(TCT_DOCUMENT, id).Attrib & 1))
            AItems.append({nom, TGUIDItem(id)});
        AQuery.Next();
    }
}

// One category is taken without asking; several are offered in the choice pop-up. The chosen
// category opens the payment document.
void ChoisirCategorie(const TChoixItemList &AItems, const TFillDocInfoParamsProc &AInput) {
    TChoixItems(&AItems, [&AInput](const TGUID &ACat) { GetNewDocument(ACat, AInput, {}, false); });
}

// The store of the payment, told to its frame when the parameters already have one.
void DonnerMagasin(TDocInfoParams &p, const TGUID &AMag) {
    p.Setmag(AMag);
}

// The payment kind of a document of kind ATypeFact whose third party is of kind ATypeCli.
int32_t TypeReglementDocument(int32_t ATypeFact, int32_t ATypeCli) {
    switch (ATypeFact) {
    case 1:
    case 2:
    case 21:
    case 22:
    case 26:
    case 29:
    case 32:
        return 13;
    case 3:
    case 4:
    case 5:
    case 30:
        return 14;
    case 20:
        return 16;
    default:
        break;
    }
    switch (ATypeCli) {
    case 6:
        return 15;
    case 7:
        return 16;
    default:
        return 0;
    }
}

} // namespace

void TransfertDoc(QList<TInfoDocTransfert> &ASelcode, const TGUID &ACodeCat, const TGUID &ACodeCli,
                  const TGUID &ACatLien, const TOnSaveDocument &AOnSaveDocument) {
    CompleterSources(ASelcode);
    TGUID tiers = ACodeCli;
    if (tiers.IsEmpty() && !ASelcode.isEmpty())
        tiers = ASelcode.first().codecli;
    if (!ACatLien.IsEmpty())
        VerifierTiersSources(ASelcode, ACatLien, tiers);
    if (tiers.IsEmpty() || ACodeCat.IsEmpty())
        return;
    const QList<TInfoDocTransfert> sources = ASelcode;
    GetNewDocument(
        ACodeCat,
        [tiers, sources, AOnSaveDocument](TDocInfoParams &p) {
            p.SetCodeCli(tiers);
            // The document frame takes the third party itself as representative when none is
            // given; the transfer names it so that the new document shows it at once.
            p.SetCodeRep(tiers);
            p.SetCodefacts(sources);
            p.SetOnSaveDocument(AOnSaveDocument);
        },
        {}, false);
}

void addReglement(const QList<TInfoDocTransfert> &ASources) {
    if (ASources.isEmpty())
        return;
    const TGUID id = ASources.first().Code;
    auto q = Lecture(
        QStringLiteral("SELECT cf.id AS codecat, cf.typex AS typefact, f.codecli_id AS codecli, c.typex "
                       "AS typecli, f.coderep_id AS coderep, f.mag_id AS mag\r\n"
                       "FROM facture f JOIN catfacture cf ON cf.id = f.codecat_id LEFT JOIN client c ON "
                       "c.id = f.codecli_id WHERE f.id = :id"));
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(id);
    q->Execute();
    if (q->Eof())
        throw Exception(QStringLiteral("Document non trouvé : ") + GUIDToString(id));
    const TGUID codecat = q->AsUuid(0);
    const int32_t typefact = q->AsInt32(1);
    const TGUID codecli = q->AsUuid(2);
    const int32_t typecli = q->AsInt32(3);
    const TGUID coderep = q->AsUuid(4);
    const TGUID mag = q->AsUuid(5);

    TChoixItemList items;
    auto liees =
        Lecture(QStringLiteral("SELECT DISTINCT CF2.id, CF2.categorie\r\n"
                               "FROM CATFACTURE CF\r\n"
                               "JOIN DOCLIENFACTURE DLF ON DLF.catfact_id = CF.id\r\n"
                               "JOIN CATLIENFACTURE CLF ON CLF.typex = 4 AND CLF.id = DLF.codecat_id\r\n"
                               "JOIN CATFACTURE CF2 ON CF2.id = CLF.catfact_id\r\n"
                               "WHERE CF.id = :catfact"));
    liees->ParamByName(QStringLiteral("catfact"))->SetAsGuid(codecat);
    AjouterCategoriesReglement(*liees, items, true);
    if (items.isEmpty()) {
        auto parType =
            Lecture(QStringLiteral("SELECT DISTINCT CF.id, CF.categorie FROM DOCCOMPTECLI DC JOIN "
                                   "CATFACTURE CF ON CF.id = DC.catfact_id WHERE CF.typex = :typereg"));
        parType->ParamByName(QStringLiteral("typereg"))
            ->SetAsInteger(TypeReglementDocument(typefact, typecli));
        AjouterCategoriesReglement(*parType, items, false);
    }
    if (items.isEmpty())
        throw Exception(QStringLiteral("Pas de document règlement pour ce document"));
    const QList<TInfoDocTransfert> sources = ASources;
    ChoisirCategorie(items, [codecli, coderep, mag, sources](TDocInfoParams &p) {
        p.SetCodeCli(codecli);
        p.SetCodeRep(coderep);
        DonnerMagasin(p, mag);
        p.SetCodefacts(sources);
    });
}

void addReglement(const TGUID &ACodeTiers, const TGUID &ACatCompte, bool AClient) {
    auto q = Lecture(QStringLiteral("SELECT typex, mag_id FROM client WHERE id = :id"));
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(ACodeTiers);
    q->Execute();
    if (q->Eof())
        throw Exception(QStringLiteral("Tiers non trouvé : ") + GUIDToString(ACodeTiers));
    const int32_t typecli = q->AsInt32(0);
    const TGUID mag = q->AsUuid(1);
    int32_t typereg = 0;
    switch (typecli) {
    case 1:
        typereg = 13;
        break;
    case 2:
        typereg = 14;
        break;
    case 3:
        typereg = AClient ? 13 : 14;
        break;
    case 6:
        typereg = 15;
        break;
    case 7:
        typereg = 16;
        break;
    default:
        throw Exception(QStringLiteral("Type du tiers non compatible : %1").arg(typecli));
    }
    TChoixItemList items;
    auto c = Lecture(QStringLiteral("SELECT DISTINCT CF.id, CF.categorie FROM DOCCOMPTECLI DC\r\n"
                                    "JOIN CATFACTURE CF ON CF.id = DC.catfact_id AND CF.typex = :typereg\r\n"
                                    "WHERE DC.codecat_id = :catcompte"));
    c->ParamByName(QStringLiteral("typereg"))->SetAsInteger(typereg);
    c->ParamByName(QStringLiteral("catcompte"))->SetAsGuid(ACatCompte);
    AjouterCategoriesReglement(*c, items, true);
    if (items.isEmpty())
        throw Exception(QStringLiteral("Pas de document règlement pour ce tiers"));
    ChoisirCategorie(items, [ACatCompte, ACodeTiers, mag](TDocInfoParams &p) {
        p.SetCatCompteCli(ACatCompte);
        p.SetCodeCli(ACodeTiers);
        DonnerMagasin(p, mag);
    });
}
