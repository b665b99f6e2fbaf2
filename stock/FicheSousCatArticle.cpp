/*
 * Edits an article sub-category selected by id, with text editors bound to the dataset and a
 * category combo that is synchronised by hand. InitComponent gives the datasets their SQL, which
 * must be in place before CreateFrame calls Actualiser to open them. AfficherCategorie copies
 * codecat_id from the row to the combo, and CategorieChoisie copies the user's choice back.
 * Changes made by code run under a TDataChgGuard, so that CategorieChoisie does not take them for
 * user input. The window hosts the page, shares its data source with a list, and forwards its two
 * buttons to the page.
 */
#include "stock/FicheSousCatArticle.h"

#include "data/KvCoreTypes.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgParams.h"
#include "framework/CompteurCategorie.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/Kv7MruEdit.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"

#include <QtWidgets/QPushButton>

// ---------------------------------------------------------------------------------------------
// Design

TFrTaFicheSousCatArticle::TFrTaFicheSousCatArticle(QWidget *aOwner) : TFrBaseFiche(aOwner), FSrc(&FSousCat) {
    // FSrc holds the address of FSousCat, so the header must keep declaring the dataset before the
    // source: it is then built first and destroyed last.
    FSousCat.SetName(QStringLiteral("SousCatArticles"));
    FSousCat.SetKeyFieldName(QStringLiteral("id"));
    FCatarticles.SetName(QStringLiteral("Catarticles"));
    Construire();
}

TFrTaFicheSousCatArticle::~TFrTaFicheSousCatArticle() = default;

void TFrTaFicheSousCatArticle::Construire() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    // The same control is passed twice because the binding goes through its editor type and the
    // object name through its widget type.
    auto lier = [this](TCustomEdit *AEdit, QWidget *AWidget, const char *AChamp) {
        AWidget->setObjectName(QLatin1String(AChamp));
        AEdit->SetDataBinding(&FSrc, QLatin1String(AChamp));
    };
    FNom = new Tkv7MruEdit;
    FNom->SetMaxLength(255);
    FNom->setToolTip(QStringLiteral("Nom de la sous catégorie de l'article"));
    lier(FNom, FNom, "NOM");
    root->AddItem(QStringLiteral("itmNom"), FNom, QStringLiteral("Nom"));
    // Left out of lier on purpose of type: the combo shows category names while the row stores a
    // GUID, so AfficherCategorie and CategorieChoisie translate between the two.
    FCodecat = new TKvComboBox;
    FCodecat->setObjectName(QStringLiteral("Codecat"));
    FCodecat->setToolTip(QStringLiteral("Catégorie de l'article associée à cette sous catégorie"));
    root->AddItem(QStringLiteral("itmCodecat"), FCodecat, QStringLiteral("Catégorie"));
    FObservation = new Tkv7MruEdit;
    lier(FObservation, FObservation, "OBSERVATION");
    root->AddItem(QStringLiteral("itmObservation"), FObservation, QStringLiteral("Observation"));
    FFlag = new TKvTextEdit;
    FFlag->setMaxLength(20);
    FFlag->setToolTip(QStringLiteral("Filtre pour requette SQL"));
    lier(FFlag, FFlag, "FLAG");
    root->AddItem(QStringLiteral("itmFlag"), FFlag, QStringLiteral("Ident"));
    FSousCatArt = new Tkv7MruEdit;
    FSousCatArt->SetMaxLength(35);
    FSousCatArt->setToolTip(QStringLiteral("Code alphanumérique de la sous catégorie"));
    lier(FSousCatArt, FSousCatArt, "SOUSCATART");
    root->AddItem(QStringLiteral("itmSousCatArt"), FSousCatArt, QStringLiteral("Code"));

    FCodecat->OnEditValueChanged = [this](QObject *) { CategorieChoisie(); };
    // Without a binding the combo would keep the category of the previous row, so it is refreshed
    // whenever the current row changes or a new one is begun.
    FSousCat.AfterScroll = [this](TDataSet *) { AfficherCategorie(); };
    FSousCat.AfterInsert = [this](TDataSet *) { AfficherCategorie(); };
}

void TFrTaFicheSousCatArticle::InitComponent() {
    FSousCat.SetDatabase(GetFactDatabase());
    FSousCat.SetSQL(QStringLiteral(
        "SELECT id, codecat_id, SOUSCATART, NOM, OBSERVATION, FLAG FROM SOUSCATARTICLE WHERE id = :id"));
    // No id is sent: the database supplies it, and RETURNING hands it back for the later update or
    // delete of the same row.
    FSousCat.SetSQLInsert(QStringLiteral(
        "INSERT INTO SOUSCATARTICLE (codecat_id, SOUSCATART, NOM, OBSERVATION, FLAG) VALUES (:codecat_id, "
        ":SOUSCATART, :NOM, :OBSERVATION, :FLAG) RETURNING id"));
    FSousCat.SetSQLUpdate(QStringLiteral(
        "UPDATE SOUSCATARTICLE SET codecat_id = :codecat_id, SOUSCATART = :SOUSCATART, NOM = :NOM, "
        "OBSERVATION = :OBSERVATION, FLAG = :FLAG WHERE (id = :id)"));
    FSousCat.SetSQLDelete(QStringLiteral("DELETE FROM SOUSCATARTICLE WHERE (id = :id)"));
    FCatarticles.SetDatabase(GetFactDatabase());
    FCatarticles.SetSQL(
        QStringLiteral("select c.id, c.categorie, c.typex from catarticle c order by c.categorie"));
    // Every distinct value of every sub-category, not only those of the chosen category.
    FNom->SetSql(QStringLiteral("select distinct nom from Souscatarticle order by nom"));
    FObservation->SetSql(
        QStringLiteral("select distinct observation from Souscatarticle order by observation"));
    FSousCatArt->SetSql(QStringLiteral("select distinct souscatart from Souscatarticle order by souscatart"));
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void TFrTaFicheSousCatArticle::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    Actualiser();
}

// Editors may still hold text that the row has not received. UpdateRecord moves it into the fields
// first, and only then is NOM examined, otherwise the previous name would be tested. In browse
// state nothing is pending and the base class saves directly.
bool TFrTaFicheSousCatArticle::SauverFiche() {
    if (FSousCat.State() == dsEdit || FSousCat.State() == dsInsert) {
        const TDataChgGuard g(CompteurDataChg());
        FSousCat.UpdateRecord();
        CompteurCategorie::ViderNomBlanc(FSousCat.FieldByName(QStringLiteral("NOM")));
    }
    return TFrBaseFiche::SauverFiche();
}

// A closed dataset has no row to read, hence the empty title.
QString TFrTaFicheSousCatArticle::GetTitleNode() {
    return FSousCat.Active() ? FSousCat.FieldByName(QStringLiteral("NOM"))->AsString() : QString();
}

// Reloads the row. AId wins over the id of InfoParams; when both are empty the parameter is left
// as it was. For instance, a call with A followed by one with two empty ids does not replace A.
void TFrTaFicheSousCatArticle::Actualiser(const TGUID &AId) {
    {
        const TDataChgGuard g(CompteurDataChg());
        FSousCat.Close();
        // The categories are read once and the combo keeps them for as long as FCatarticles stays
        // open. Code that needs a fresh list must close that dataset before refreshing.
        if (!FCatarticles.Active()) {
            FCatarticles.Open();
            FCodecat->BeginUpdate();
            FCodecat->ClearItems();
            FCatarticles.First();
            while (!FCatarticles.Eof()) {
                FCodecat->AddItem(FCatarticles.FieldByName(QStringLiteral("categorie"))->AsString(),
                                  TGUIDItem(FCatarticles.FieldByName(QStringLiteral("id"))->AsGuid()));
                FCatarticles.Next();
            }
            FCodecat->EndUpdate();
        }
        if (!AId.IsEmpty())
            FSousCat.ParamByName(QStringLiteral("id"))->SetAsGuid(AId);
        else if (!InfoParams()->Id().IsEmpty())
            FSousCat.ParamByName(QStringLiteral("id"))->SetAsGuid(InfoParams()->Id());
        FSousCat.Open();
        // Done after each Open, when the field can be reached by name.
        FSousCat.FieldByName(QStringLiteral("NOM"))->SetRequired(true);
        AfficherCategorie();
    }
    // Cleared last, outside the guarded block, so that nothing done while loading leaves the page
    // marked as changed.
    SetModifiedByUser(false);
}

void TFrTaFicheSousCatArticle::AfficherCategorie() {
    const TDataChgGuard g(CompteurDataChg());
    // A row being inserted counts as a row even if the dataset still reports itself empty; with no
    // row at all the category is the empty GUID.
    const TGUID cat = FSousCat.Active() && (!FSousCat.IsEmpty() || FSousCat.State() == dsInsert)
                          ? FSousCat.FieldByName(QStringLiteral("codecat_id"))->AsGuid()
                          : TGUID();
    int index = -1;
    // An empty category skips the loop. With items A, B, C and category B the index becomes 1; an
    // unknown category leaves -1, which selects nothing.
    for (int i = 0; i < FCodecat->ItemCount() && !cat.IsEmpty(); ++i)
        if (GetComboItemGuid(FCodecat, i) == cat)
            index = i;
    FCodecat->SetItemIndex(index);
}

// Writes the chosen category to the row. The first test stops the calls caused by
// AfficherCategorie, and those made when there is no row to receive the value.
void TFrTaFicheSousCatArticle::CategorieChoisie() {
    if (flgDataChg() || !FSousCat.Active() || (FSousCat.IsEmpty() && FSousCat.State() != dsInsert))
        return;
    const TDataChgGuard g(CompteurDataChg());
    // A field can be written only in edit or insert state, so a browsed row is put in edit first.
    if (FSousCat.State() != dsEdit && FSousCat.State() != dsInsert)
        FSousCat.Edit();
    const TGUID cat = GetComboGuid(FCodecat);
    // No category is stored as NULL, not as a GUID made of zeros.
    if (cat.IsEmpty())
        FSousCat.FieldByName(QStringLiteral("codecat_id"))->Clear();
    else
        FSousCat.FieldByName(QStringLiteral("codecat_id"))->SetAsGuid(cat);
}

void TFrTaFicheSousCatArticle::Ajouter() {
    if (!FSousCat.Active())
        return;
    const TDataChgGuard g(CompteurDataChg());
    // Append triggers AfterInsert, which empties the combo because the new row has no category
    // yet.
    FSousCat.Append();
}

// Returns true only when the row was removed from the dataset; refusal, failure and the absence of
// a row give false.
bool TFrTaFicheSousCatArticle::Supprimer() {
    if (!FSousCat.Active() || (FSousCat.IsEmpty() && FSousCat.State() != dsInsert))
        return false;
    if (Prompts::Confirm(QStringLiteral("Voulez-vous vraiment supprimer cette sous catégorie ?"), pbYesNo) !=
        TPromptResult::Yes)
        return false;
    try {
        const TDataChgGuard g(CompteurDataChg());
        FSousCat.Delete();
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("TFoTaFicheSousCatArticle.Supprimer"));
        Prompts::ShowError(QStringLiteral("Impossible de supprimer cette sous-famille : \r") +
                           MessageException(e));
        return false;
    }
    // The deletion ran under the guard, so the page is marked as changed by hand for the pending
    // deletion to be saved.
    SetModifiedByUser(true);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Window

TFoTaFicheSousCatArticle::TFoTaFicheSousCatArticle(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Sous Catégories articles"));
    resize(640, 560);
    SetFormStyle(fsNormal);
}

TFoTaFicheSousCatArticle::~TFoTaFicheSousCatArticle() = default;

TFrBaseFicheClass TFoTaFicheSousCatArticle::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrTaFicheSousCatArticle>();
}

// FicheFrame() is dereferenced here without a test, so the base class must have created the frame
// by the time its Loaded returns.
void TFoTaFicheSousCatArticle::Loaded() {
    TFoBase::Loaded();
    // The list works on the page's own source: moving in it scrolls FSousCat, and the editors and
    // the combo follow.
    DisposerFenetreCategories(
        *this, FicheFrame()->Source(),
        {{"SOUSCATART", "Code", true}, {"NOM", "Nom", true}, {"OBSERVATION", "Observation", false}}, true,
        QStringLiteral("Liste des sous catégories"), FDisposition);
    for (QPushButton *b : {FDisposition.Ajouter, FDisposition.Supprimer})
        b->setStyleSheet(QStringLiteral("color: rgb(33, 50, 22);"));
    // Exceptions are caught inside the lambda because Qt does not support letting them escape from
    // a slot.
    connect(FDisposition.Ajouter, &QPushButton::clicked, this, [this] {
        try {
            FicheFrame()->Ajouter();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    });
    connect(FDisposition.Supprimer, &QPushButton::clicked, this, [this] {
        try {
            FicheFrame()->Supprimer();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    });
}

void TFoTaFicheSousCatArticle::FormShow() {
    TFoBase::FormShow();
    if (TFrTaFicheSousCatArticle *f = FicheFrame())
        f->Nom()->setFocus();
}

namespace {
// Registration hangs on the initialisation of this constant; no call elsewhere in the file starts
// it.
const TInscription gInscription([] {
    InscrirePage(PageClasseOf<TFrTaFicheSousCatArticle>(), TSD_SOUSFAMART);
    InscrireFenetre("{09E75D89-3FDF-4395-B7D9-4DA3285C2704}", FormeClasseOf<TFoTaFicheSousCatArticle>(),
                    InfoParamsClassOf<TCustomInfoParams>(), true);
});
} // namespace
