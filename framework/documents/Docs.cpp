/*
 * Opens document editor windows, for an existing record or a new one. Editors register under
 * numeric codes in one shared registry, which finds the one for a document's kind, directly or
 * through a family of kinds. GetDocument reads the record and its rights; GetNewDocument settles
 * rights, third party and source compositions; both then fill a parameter object and pass it to
 * the registry item. The item brings forward a window already open on the same document, shows a
 * modal one, or places a new one in the MDI area. Registration must come first, since a kind
 * without an editor throws.
 */
#include "framework/documents/Docs.h"

#include "data/KvGroupRights.h"
#include "data/KvMetadataRegistry.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/FrBaseKvSqlGrid.h"
#include "framework/FrameRoutines.h"
#include "framework/InterfaceShell.h"
#include "framework/documents/CatFactureInfo.h"
#include "framework/documents/FenetresDocuments.h"
#include "framework/documents/FoBaseDocument.h"
#include "platform/Exception.h"
#include "platform/prompts/Prompts.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QPushButton>

namespace {

QString Accolades(const TGUID &AId) {
    return GUIDToString(AId);
}

QString TexteSansEditeur(int32_t ATypex) {
    return QStringLiteral("Ce type de document n'a pas d'éditeur dans VELMOR7 (type %1).").arg(ATypex);
}

// The hourglass while a window is made; the cursor comes back however the creation ends.
class TSablier {
public:
    // FPose remembers whether a cursor was pushed, so the destructor pops only what this object
    // added to Qt's stack of override cursors. Without a GUI application nothing is touched.
    TSablier() : FPose(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr) {
        if (FPose)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TSablier() {
        if (FPose)
            QGuiApplication::restoreOverrideCursor();
    }
    TSablier(const TSablier &) = delete;
    TSablier &operator=(const TSablier &) = delete;

private:
    bool FPose = false;
};

// The parameters class of an editor as the window registry makes it.
TCustomInfoParamsClass ClasseParams(const TDocInfoParamsClass &AClass) {
    // The window registry wants a factory that returns the base parameters type, so this wraps the
    // document factory, captured by copy, and lets its result convert upwards.
    return
        [AClass](IInfoParamsFrame *aFrame) -> std::unique_ptr<TCustomInfoParams> { return AClass(aFrame); };
}

// The document windows of the main window's MDI area, in the order they were opened.
QList<TfoCustomDocument *> FenetresDocuments(QWidget *AMainForm) {
    QList<TfoCustomDocument *> r;
    for (TFoBase *w : FenetresMdi(AMainForm))
        if (auto *d = dynamic_cast<TfoCustomDocument *>(w))
            r.append(d);
    return r;
}

std::unique_ptr<TKvPgSql> Lecture(const QString &ASql) {
    return TKvPgSql::CreateRead(ASql, true);
}

// A third party read for a new document.
struct TTiersLu {
    bool Trouve = false;
    TGUID Id;
    int32_t TypeCli = 0;
    TGUID CatCli;
};

TTiersLu LireTiers(const TGUID &AId) {
    auto q = Lecture(QStringLiteral("SELECT typex, codecat_id FROM Client WHERE id = :id"));
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(AId);
    q->Execute();
    if (q->Eof())
        throw Exception(QStringLiteral("Le code Tiers non trouvé : ") + Accolades(AId));
    TTiersLu t;
    t.Trouve = true;
    t.Id = AId;
    t.TypeCli = q->AsInt32(0);
    t.CatCli = q->AsUuid(1);
    return t;
}

} // namespace

// False means that no window is registered under that class name and that the user was told so.
// AOut has not run then, so whatever the caller meant it to fill keeps its initial value.
bool OuvrirFenetreDocument(const QString &AClassName, const QString &AFonction,
                           const TFillInfoParamsProc &AIn, const TFillInfoParamsProc &AOut) {
    TFormeItem *item = Formes().ActionByClassName(AClassName);
    if (!item) {
        Prompts::ShowInformation(TexteFonctionnaliteEnMigration(AFonction));
        return false;
    }
    item->execute(AIn, AOut, false);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Registry

void TDocs::AddAction(const TFormeClasse &aBaseClass, const TDocInfoParamsClass &AInfoClass,
                      int32_t ATypeOper) {
    // Each code has one editor at most, which is what lets ActionByTypeOper stop at the first
    // match.
    if (ActionByTypeOper(ATypeOper))
        throw Exception(QStringLiteral("Erreur interne : Action pour le type %1 Classe : %2 existe déjà")
                            .arg(ATypeOper)
                            .arg(aBaseClass.ClassName()));
    FItems.push_back(std::make_unique<TDocItem>(aBaseClass, AInfoClass, ATypeOper));
}

TDocItem *TDocs::ActionByTypeOper(int32_t aTypeOper) {
    for (auto &item : FItems)
        if (item->TypeOper() == aTypeOper)
            return item.get();
    return nullptr;
}

// An editor registered under the kind itself wins over one registered for a family holding that
// kind. Among several families the first registered is taken, so registration order matters.
TDocItem *TDocs::ActionByTypeX(int32_t aTypex) {
    if (TDocItem *item = ActionByTypeOper(aTypex))
        return item;
    const TMetadataRegistry *reg = TMetadataRegistry::GetInstance();
    for (auto &item : FItems)
        if (reg->IsTypeDocInTypeOperDoc(aTypex, item->TypeOper()))
            return item.get();
    return nullptr;
}

TDocItem *TDocs::ActionByTypeXWithParam(int32_t aTypex, bool Acaissier, int32_t &typeopercli,
                                        int32_t &typeoperart, TGUID &codecli) {
    // The outputs are cleared first, so a kind found with no family row leaves zeros and an empty
    // GUID rather than the caller's old values.
    typeopercli = 0;
    typeoperart = 0;
    codecli = TGUID();
    const TMetadataRegistry *reg = TMetadataRegistry::GetInstance();
    int cli = 0, art = 0;
    TGUID defaut;
    // Cashier editors are registered at the family code plus 1000: an item under 1100 is tested
    // against family 100. They are tried first, and a miss falls through to the ordinary search.
    if (Acaissier)
        for (auto &item : FItems)
            if (item->TypeOper() > 1000 &&
                reg->IsTypeDocInTypeOperDocParam(aTypex, item->TypeOper() - 1000, cli, art, defaut)) {
                typeopercli = cli, typeoperart = art, codecli = defaut;
                return item.get();
            }
    // Only families are searched here: the type table also lists every kind as its own code, a
    // row that names no family of third parties.
    for (auto &item : FItems)
        if (item->TypeOper() >= 100 &&
            reg->IsTypeDocInTypeOperDocParam(aTypex, item->TypeOper(), cli, art, defaut)) {
            typeopercli = cli, typeoperart = art, codecli = defaut;
            return item.get();
        }
    TDocItem *item = ActionByTypeX(aTypex);
    if (!item)
        return nullptr;
    // An editor registered under the kind itself: the families and the default third party are
    // those of the kind's row in a family of typeoperdoc, so that the client list offered for a
    // new document is filtered on the right family. A kind belongs to the general invoicing
    // family (100, every third party) and to narrower ones (sales: clients ...); the first row
    // that names a family of third parties wins, a narrower family before the general one.
    auto rang = [](const TOperDocInfo &d) {
        // Naming a third-party family weighs 2 and being narrower than family 100 weighs 1. So a
        // narrow row with a third-party family scores 3, the general row with one 2, a narrow row
        // without one 1, and the general row without one 0.
        return (d.TypeOperCli != 0 ? 2 : 0) + (d.TypeOper != 100 ? 1 : 0);
    };
    const TOperDocInfo *ligne = nullptr;
    // The strict comparison keeps the earlier row when two score the same.
    for (const TOperDocInfo &d : reg->Docs())
        if (d.Typex == aTypex && d.TypeOper >= 100 && (!ligne || rang(d) > rang(*ligne)))
            ligne = &d;
    if (ligne) {
        typeopercli = ligne->TypeOperCli;
        typeoperart = ligne->TypeOperArt;
        codecli = ligne->CodeCli;
    }
    return item;
}

// Built on the first call, so an editor can register at any moment, even during static
// initialisation.
TDocs &Docs() {
    static TDocs *docs = new TDocs; // lives until the process ends, like the window registry
    return *docs;
}

void InscrireEditeurDocument(const TFormeClasse &aBaseClass, const TDocInfoParamsClass &AInfoClass,
                             std::initializer_list<int32_t> ATypesOper) {
    for (int32_t t : ATypesOper)
        Docs().AddAction(aBaseClass, AInfoClass, t);
}

// ---------------------------------------------------------------------------------------------
// Opening an editor

TfoCustomDocument *TDocItem::execute(const TDocInfoParams *InfoDoc, const TFillDocInfoParamsProc &aOutPut) {
    return OuvrirEditeur(InfoDoc, aOutPut, true, false);
}

// Skips the search for an open window, so each call makes a new one, and its title is marked when
// the document comes from the journal or is read-only.
TfoCustomDocument *TDocItem::executeDocJour(const TDocInfoParams *InfoDoc,
                                            const TFillDocInfoParamsProc &aOutPut) {
    return OuvrirEditeur(InfoDoc, aOutPut, false, true);
}

// Returns the window placed in the MDI area, or nullptr once a modal one has closed, so nullptr is
// no sign of failure. Giving an output procedure is what asks for a modal window.
TfoCustomDocument *TDocItem::OuvrirEditeur(const TDocInfoParams *InfoDoc,
                                           const TFillDocInfoParamsProc &aOutPut, bool AReuse, bool AMarks) {
    const bool modal = bool(aOutPut);
    // Tested before the search, so a document the user has no rights on is not brought forward
    // even if its window is open.
    if (InfoDoc && InfoDoc->Autorisation().Attrib == 0)
        throw Exception(QStringLiteral("Accès refusé pour ce document"));
    QWidget *owner = FormesMainForm();
    // A modal call needs its own window to wait on and take a result from, so it never reuses one.
    if (AReuse && !modal && owner)
        for (TfoCustomDocument *w : FenetresDocuments(owner)) {
            const TDocInfoParams *open = w->InfoParams();
            if (!open || !open->Compare(InfoDoc))
                continue;
            w->Locate();
            MontrerFenetreMdi(w);
            return w;
        }

    const TCustomInfoParamsClass classe = ClasseParams(FInfoParamsClass);
    // Kept as a lambda because the reload loop has to build the window again from the same
    // parameters. The hourglass lives in its scope, so the cursor is back before ShowModal waits
    // for the user.
    auto creer = [&]() -> std::unique_ptr<TfoCustomDocument> {
        TSablier sablier;
        TFoBase *w = FBaseClass.Create(owner, InfoDoc, modal, classe);
        auto *doc = dynamic_cast<TfoCustomDocument *>(w);
        if (!doc) {
            delete w;
            throw Exception(QStringLiteral("Erreur interne : ") + FBaseClass.ClassName() +
                            QStringLiteral(" n'est pas une fenêtre de document"));
        }
        if (AMarks) {
            if (doc->IsDocFromjournal())
                doc->setWindowTitle(doc->windowTitle() + QStringLiteral(" « tiré du journal »"));
            else if (doc->readonly())
                doc->setWindowTitle(doc->windowTitle() + QStringLiteral(" « Lecture seule »"));
        }
        return std::unique_ptr<TfoCustomDocument>(doc);
    };
    std::unique_ptr<TfoCustomDocument> window = creer();

    if (window->FormStyle() == fsNormal) {
        if (window->readonly())
            window->btValider()->setText(QStringLiteral("Quitter"));
        int result;
        const TCustomInfoParams *own = window->GetInfoParams();
        // With NotShowModal set, the window is not displayed and the result it already carries is
        // used.
        if (own && own->NotShowModal) {
            result = window->ModalResult();
        } else {
            result = window->ShowModal();
            while (window->ReloadForm()) {
                // The old window has to go first; assigning directly would build the new one while
                // the old one still existed.
                window.reset();
                window = creer();
                if (window->readonly())
                    window->btValider()->setText(QStringLiteral("Quitter"));
                result = window->ShowModal();
            }
        }
        // The output procedure runs only after a validated close, and before the window is
        // destroyed, because out is obtained from that window.
        if (aOutPut && result == mrOk)
            if (TDocInfoParams *out = window->InfoParams())
                aOutPut(*out);
        return nullptr;
    }
    // Ownership is given up only after both calls, so an exception in either one still destroys
    // the window.
    PlacerFenetreMdi(window.get());
    window->show();
    return window.release();
}

// ---------------------------------------------------------------------------------------------
// Opening routines

TInfoDocOuverture LireInfoDocument(const TGUID &AId) {
    // The left joins keep a document that has no third party. Columns are read by position below,
    // so the SELECT order must match indexes 0 to 4.
    auto q =
        Lecture(QStringLiteral("SELECT CF.id AS CODECAT, CF.TYPEX, F.codecli_id AS CODECLI, C.codecat_id AS "
                               "CATCLI, CC.TYPEX AS TYPECLI\r\n"
                               "FROM FACTURE F\r\n"
                               "JOIN CATFACTURE CF ON CF.id = F.codecat_id\r\n"
                               "LEFT JOIN CLIENT C ON C.id = F.codecli_id\r\n"
                               "LEFT JOIN CATCLIENT CC ON CC.id = C.codecat_id\r\n"
                               "WHERE F.id = :id"));
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(AId);
    q->Execute();
    if (q->Eof())
        throw Exception(QStringLiteral("Document non trouvé : ") + Accolades(AId));
    TInfoDocOuverture info;
    info.CodeCat = q->AsUuid(0);
    info.TypeX = q->AsInt32(1);
    info.CodeCli = q->AsUuid(2);
    info.CatCli = q->AsUuid(3);
    info.TypeCli = q->AsInt32(4);
    // The rights on the document's category, then on its third party's; a document without third
    // party is judged on its category alone.
    info.AttribDoc = GetAccessCompe(TCT_DOCUMENT, info.CodeCat).Attrib;
    info.AttribTiers = info.CatCli.IsEmpty() ? 7 : GetAccessCompe(TCT_CLIENT, info.CatCli).Attrib;
    if (info.AttribDoc == 0)
        throw Exception(QStringLiteral("Accès refusé pour ce document"));
    if (info.AttribTiers == 0)
        throw Exception(QStringLiteral("Accès refusé pour ce tiers"));
    return info;
}

TfoCustomDocument *GetDocument(const TGUID &AId, const TFillDocInfoParamsProc &aInput,
                               const TFillDocInfoParamsProc &aOutput) {
    if (AId.IsEmpty())
        throw Exception(QStringLiteral("Erreur interne GetDocument code is null"));
    const TInfoDocOuverture info = LireInfoDocument(AId);
    TDocItem *item = Docs().ActionByTypeX(info.TypeX);
    if (!item)
        throw Exception(TexteSansEditeur(info.TypeX));
    std::unique_ptr<TDocInfoParams> params = item->InfoParamsClass()(nullptr);
    if (aInput)
        aInput(*params);
    // Set after aInput, so the values read from the record replace any that the caller put there.
    params->SetId(AId);
    params->SetCodeCat(info.CodeCat);
    params->SetTypeX(info.TypeX);
    params->SetCodeCli(info.CodeCli);
    params->SetCatCli(info.CatCli);
    params->SetTypeCli(info.TypeCli);
    params->SetCatInfo(std::make_shared<TCategorieFacture>(info.CodeCat, params->CompoType()));
    InterfaceShell().NoterDocumentRecent(AId);
    // params ends with this function while an MDI window lives on, so an editor has to copy what
    // it needs instead of keeping the pointer.
    return item->execute(params.get(), aOutput);
}

TfoCustomDocument *OpenDocument(const TGUID &AId, const TGUID &ACodeArt) {
    TFillDocInfoParamsProc entree;
    if (!ACodeArt.IsEmpty())
        entree = [ACodeArt](TDocInfoParams &p) { p.SetCodeart(ACodeArt); };
    return GetDocument(AId, entree);
}

// Being modal also turns off reuse, so a new window is made even when the document is already open
// in another.
void OpenDocumentModal(const TGUID &AId) {
    // An output procedure that does nothing makes the window modal.
    GetDocument(AId, {}, [](TDocInfoParams &) {});
}

TfoCustomDocument *GetNewDocument(const TGUID &ACodeCat, const TFillDocInfoParamsProc &aInput,
                                  const TFillDocInfoParamsProc &aOutput, bool Acaissier) {
    if (ACodeCat.IsEmpty())
        throw Exception(QStringLiteral("Erreur interne GetNewDocument Codecat is null"));
    int32_t typex = 0;
    {
        auto q = Lecture(QStringLiteral("SELECT typex FROM Catfacture WHERE id = :id"));
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(ACodeCat);
        q->Execute();
        if (q->Eof())
            throw Exception(QStringLiteral("Le codecat du document non trouvé : ") + Accolades(ACodeCat));
        typex = q->AsInt32(0);
    }
    int32_t typeopercli = 0, typeoperart = 0;
    TGUID codecliDefaut;
    TDocItem *item = Docs().ActionByTypeXWithParam(typex, Acaissier, typeopercli, typeoperart, codecliDefaut);
    if (!item)
        throw Exception(TexteSansEditeur(typex));

    std::unique_ptr<TDocInfoParams> params = item->InfoParamsClass()(nullptr);
    // Here the kind and category are set before aInput, so it can read them, and the checks below
    // then see what it added.
    params->SetTypeX(typex);
    params->SetCodeCat(ACodeCat);
    if (aInput)
        aInput(*params);

    const TAccessCompe &droits = params->Autorisation();
    if (droits.Attrib == 0)
        throw Exception(
            QStringLiteral("Vous n'avez pas l'autorisation de visualiser cette catégorie de document."));
    // Source documents make this a transfer, which needs its own right; otherwise the lowest bit
    // of Attrib is needed. An Attrib of 6 has it clear and is refused, 7 has it set and passes.
    if (!params->Codefacts().isEmpty()) {
        if (!droits.Transfert)
            throw Exception(QStringLiteral("Vous n'avez pas l'autorisation de transférer vers ce document."));
    } else if (!(droits.Attrib & 1)) {
        throw Exception(QStringLiteral("Vous n'avez pas l'autorisation d'ajouter un nouveau document."));
    }
    if (params->isPeriodeReadOnly())
        throw Exception(QStringLiteral(
            "Vous ne pouvez pas ajouter un nouveau document sur un exercice précédent (non actif)."));

    // The third party of the new document.
    TTiersLu tiers;
    // In order of priority: the caller's third party, the store's for kinds 6 and 7, the family's
    // default, then the user's pick.
    if (!params->CodeCli().IsEmpty()) {
        tiers = LireTiers(params->CodeCli());
    } else if (typex == 6 || typex == 7) {
        // A cession goes to the third party that stands for the destination store; without one
        // the document still opens, with no third party and the store kind.
        tiers.Trouve = true;
        tiers.TypeCli = 4;
        if (!params->MagDest().IsEmpty()) {
            // Ordering by datecreation makes the earliest client of the store win when there are
            // several.
            auto q =
                Lecture(QStringLiteral("SELECT id FROM CLIENT WHERE mag_id = :mag AND typex = :typemag AND "
                                       "datesuppression IS NULL ORDER BY datecreation LIMIT 1"));
            q->ParamByName(QStringLiteral("mag"))->SetAsGuid(params->MagDest());
            q->ParamByName(QStringLiteral("typemag"))->SetAsInteger(4);
            q->Execute();
            if (!q->Eof())
                tiers = LireTiers(q->AsUuid(0));
        }
    } else if (!codecliDefaut.IsEmpty()) {
        tiers = LireTiers(codecliDefaut);
    } else {
        TGUID choisi;
        const TGUID catCharges = params->CatCliCharges();
        OuvrirFenetreDocument(
            QStringLiteral("TFoKvListeClient"), QStringLiteral("Liste des tiers"),
            [typeopercli, catCharges](TCustomInfoParams &p) {
                p.SetTypeOper(typeopercli);
                if (!catCharges.IsEmpty())
                    p.SetCodeCat(catCharges);
            },
            // The list hands the chosen third party back as its record id.
            [&choisi](TCustomInfoParams &p) { choisi = p.Id(); });
        // An empty id means that the list was closed without a choice or is not registered; the
        // opening is dropped without an error.
        if (choisi.IsEmpty())
            return nullptr;
        tiers = LireTiers(choisi);
    }

    // A production document or a manufacturing order may start from compositions of the exercise.
    if ((typex == 9 || typex == 33) && params->Codefacts().isEmpty() && !params->SkipChoixComposition()) {
        const TGUID periode =
            params->CodePeriode().IsEmpty() ? TCustomInfoParams().CodePeriode() : params->CodePeriode();
        // Checks that the period has at least one composition, so the user is not shown an empty
        // list.
        auto q = Lecture(QStringLiteral("SELECT 1 FROM facture WHERE typex = 11 AND codeperiode_id = "
                                        ":periode AND datesuppression IS NULL LIMIT 1"));
        q->ParamByName(QStringLiteral("periode"))->SetAsGuid(periode);
        q->Execute();
        if (!q->Eof()) {
            QList<TInfoDocTransfert> choisis;
            OuvrirFenetreDocument(
                QStringLiteral("TFoKvListeFactures"), QStringLiteral("Liste des compositions"),
                [](TCustomInfoParams &p) { p.SetTypeOper(11); },
                [&choisis](TCustomInfoParams &p) {
                    // The selection is read from the grid's own parameter type; with another type
                    // choisis stays empty.
                    if (auto *l = dynamic_cast<TBasekvSqlGridInfoParams *>(&p))
                        choisis = l->SelectedCode();
                });
            // Unlike the third-party list, picking nothing here does not stop the opening.
            if (!choisis.isEmpty())
                params->SetCodefacts(choisis);
        }
    }

    params->SetCatInfo(std::make_shared<TCategorieFacture>(ACodeCat, params->CompoType()));
    params->SetCodeCli(tiers.Id);
    params->SetCatCli(tiers.CatCli);
    params->SetTypeCli(tiers.TypeCli);
    return item->execute(params.get(), aOutput);
}
