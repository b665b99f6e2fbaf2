/*
 * Lists the recovery copies of one dossier database and user in a modal grid, and reopens the one
 * chosen. CheckAndOfferRecovery reads the copies through TDocRecoveryService, fills the dialog
 * with LoadSnapshots and, once the dialog is accepted and destroyed, hands the selected copy to
 * RestoreDocument. FSnapshots is the shared state: FillGrid writes one record per entry in the
 * same order, so the focused record index is also the index into that list for recovering and
 * deleting. RestoreDocument opens the editor first and then puts the copy's content into its
 * frame.
 */
#include "framework/documents/DocRecoveryDialog.h"

#include "data/KvGroupRights.h"
#include "data/KvSession.h"
#include "framework/FrBaseFiche.h"
#include "framework/documents/Docs.h"
#include "framework/documents/FoBaseDocument.h"
#include "framework/documents/FrBaseDocument.h"
#include "platform/DateTime.h"
#include "platform/ErrorSink.h"
#include "platform/FormatFloat.h"
#include "platform/JsonFull.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridMemorySource.h"
#include "platform/grid/GridTableView.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QDateTime>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

namespace {

// These values are the grid's column indexes. The defs table in the constructor creates the
// columns in this order and FillGrid writes the cells by it, so the two lists must change
// together.
enum TColonne { colDate, colType, colNum, colTiers, colTTC, colStatus };

// The source documents of a copy, each member required.
QList<TInfoDocTransfert> DocsLies(const QString &AJSONStr) {
    TJsonValue lies;
    try {
        lies = Json::Parse(AJSONStr);
    } catch (const EJsonError &) {
        // Unreadable text is refused like any other value that is not a list.
        throw Exception(QStringLiteral("Documents liés de la récupération invalides."));
    }
    // An empty list passes this test and gives an empty result.
    if (!lies.is_array())
        throw Exception(QStringLiteral("Documents liés de la récupération invalides."));
    QList<TInfoDocTransfert> result;
    for (const TJsonValue &d : lies) {
        // One missing or non-text member refuses the whole list, not just its entry. The object
        // test comes before the lookup, so an entry such as a bare number gets the same message as
        // an object without the member.
        auto membre = [&d](const char *ANom) {
            const auto it = d.is_object() ? d.find(ANom) : d.end();
            if (!d.is_object() || it == d.end() || !it->is_string())
                throw Exception(
                    QStringLiteral("Document lié de la récupération sans « %1 ».").arg(QLatin1String(ANom)));
            // The GUID may be written with or without braces; other text raises EConvertError.
            return RecoveryStrToGuid(Json::FromStd(it->get<std::string>()));
        };
        TInfoDocTransfert t;
        t.Code = membre("code");
        t.cat = membre("cat");
        t.codecli = membre("codecli");
        t.mag = membre("mag");
        result.append(t);
    }
    return result;
}

// Only the sources whose category the user may see: the file lies in the user's own folder and
// can be edited, so it must not open a document the user could not open by other means.
QList<TInfoDocTransfert> DocsLiesVisibles(const QList<TInfoDocTransfert> &ADocs) {
    QList<TInfoDocTransfert> result;
    // A source that fails the access test is dropped without a message, and the remaining ones are
    // still attached to the document.
    for (const TInfoDocTransfert &d : ADocs)
        if (GetAccessCompe(TCT_DOCUMENT, d.cat).Attrib != 0)
            result.append(d);
    return result;
}

} // namespace

// Builds the widgets in code, with the dialog as their parent so that Qt frees them with it.
// FSnapshots is still empty at the end, so the closing FillGrid leaves the three action buttons
// disabled until LoadSnapshots brings rows.
TFoDocRecoveryDialog::TFoDocRecoveryDialog(QWidget *AOwner) : QDialog(AOwner) {
    setObjectName(QStringLiteral("FoDocRecoveryDialog"));
    setWindowTitle(QStringLiteral("Récupération de documents non sauvegardés"));
    resize(760, 420);
    auto *racine = new QVBoxLayout(this);
    FlblInfo = new QLabel(QStringLiteral("Des documents non enregistrés lors de la dernière session ont été "
                                         "détectés. Sélectionnez un document à récupérer :"),
                          this);
    FlblInfo->setObjectName(QStringLiteral("lblInfo"));
    FlblInfo->setWordWrap(true);
    racine->addWidget(FlblInfo);

    FviewSnapshots = new TGridTableView(this);
    FviewSnapshots->setObjectName(QStringLiteral("viewSnapshots"));
    FviewSnapshots->OptionsView().GroupByBox = false;
    FviewSnapshots->OptionsView().Indicator = true;
    FviewSnapshots->OptionsData().Editing = false;
    FviewSnapshots->OptionsData().Inserting = false;
    FviewSnapshots->OptionsData().Deleting = false;
    FviewSnapshots->OptionsData().Appending = false;
    FviewSnapshots->OptionsSelection().CellSelect = false;
    FviewSnapshots->OptionsBehavior().IncSearch = true;
    FviewSnapshots->OptionsChanged();
    struct TDef {
        const char *nom, *titre;
        int largeur;
    };
    // Same order as TColonne, since a column is later addressed by its position. The captions hold
    // accents and are therefore decoded as UTF-8, while the names are plain ASCII.
    const TDef defs[] = {{"colDate", "Date & Heure", 140}, {"colType", "Type de pièce", 120},
                         {"colNum", "N° Pièce", 100},      {"colTiers", "Tiers", 180},
                         {"colTTC", "Montant TTC", 100},   {"colStatus", "État", 90}};
    for (const TDef &d : defs) {
        TGridColumn *c = FviewSnapshots->CreateColumn();
        c->SetName(QLatin1String(d.nom));
        c->SetCaption(QString::fromUtf8(d.titre));
        c->SetWidth(d.largeur);
        c->SetEditing(false);
        c->SetGrouping(false);
    }
    TGridColumn *date = FviewSnapshots->Columns(colDate);
    date->SetOnGetDisplayText([](TGridColumn *, int, QString &text) {
        // The cell holds the date as a sortable value; it shows in the dialog's format.
        const QDateTime d = QDateTime::fromString(text, Qt::ISODateWithMs);
        // A cell text that does not parse as a date is shown as it stands.
        if (d.isValid())
            text = d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    });
    TGridColumn *ttc = FviewSnapshots->Columns(colTTC);
    ttc->SetHeaderAlignment(TGridAlign::Right);
    ttc->SetAlignment(TGridAlign::Right);
    // The amount comes from FSnapshots and not from the cell text, which is why record i of the
    // grid has to stay entry i of the list. The range test covers an index that has no entry.
    ttc->SetOnGetDisplayText([this](TGridColumn *, int recordIndex, QString &text) {
        if (recordIndex >= 0 && recordIndex < FSnapshots.size())
            text = FormatFloat(QStringLiteral("#,##0.00"), FSnapshots.at(recordIndex).TTC);
    });
    FSource = new TGridMemorySource(FviewSnapshots);
    FviewSnapshots->DataController()->SetCustomDataSource(FSource);
    FviewSnapshots->Table()->horizontalHeader()->setStretchLastSection(true);
    // A double click does the same as the recover button. Exceptions are caught here, as in the
    // button handlers below, because they must not travel through Qt's event dispatch.
    FviewSnapshots->OnCellDblClick = [this](TGridTableView *, int, TGridColumn *) {
        try {
            btRecupererClick();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    };
    racine->addWidget(FviewSnapshots, 1);

    // The row of buttons has no parent yet; it gets one when it is added to the main layout below.
    auto *boutons = new QHBoxLayout;
    boutons->addStretch();
    auto bouton = [this, boutons](const char *ANom, const char *ATexte,
                                  void (TFoDocRecoveryDialog::*AClic)()) {
        auto *b = new QPushButton(QString::fromUtf8(ATexte), this);
        b->setObjectName(QLatin1String(ANom));
        // Without this, a button of a dialog becomes the default one as it takes the focus, and
        // Enter on the delete button would delete. Enter stays with the recover button, made the
        // default below.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, AClic] {
            try {
                (this->*AClic)();
            } catch (const std::exception &e) {
                ErrorSink::Traiter(&e);
            }
        });
        boutons->addWidget(b);
        return b;
    };
    FbtRecuperer = bouton("btRecuperer", "Récupérer le document", &TFoDocRecoveryDialog::btRecupererClick);
    FbtRecuperer->setDefault(true);
    FbtSupprimer = bouton("btSupprimer", "Supprimer", &TFoDocRecoveryDialog::btSupprimerClick);
    FbtToutSupprimer =
        bouton("btToutSupprimer", "Tout supprimer", &TFoDocRecoveryDialog::btToutSupprimerClick);
    FbtCancel = bouton("btCancel", "Fermer", &TFoDocRecoveryDialog::btCancelClick);
    racine->addLayout(boutons);
    // Runs last because FillGrid uses the data source and the buttons created above.
    FillGrid();
}

// Replaces the whole list; the order given here becomes the order of the grid's records.
void TFoDocRecoveryDialog::LoadSnapshots(const QList<TDocRecoverySnapshot> &ASnapshots) {
    FSnapshots = ASnapshots;
    FillGrid();
}

// Rebuilds the records from FSnapshots, so it must be called after each change of that list: the
// click handlers index the list with the grid's focused record.
void TFoDocRecoveryDialog::FillGrid() {
    FviewSnapshots->BeginUpdate();
    FSource->SetRecordCount(0);
    FSource->SetRecordCount(int(FSnapshots.size()));
    for (int i = 0; i < FSnapshots.size(); ++i) {
        const TDocRecoverySnapshot &s = FSnapshots.at(i);
        // ISO text sorts in time order when compared as plain text, which the day-first display
        // format would not. The display handler of this column parses the same format back.
        FSource->SetValue(i, colDate, DateTime::ToQDateTime(s.SavedAt).toString(Qt::ISODateWithMs));
        // A copy without a category label shows its numeric kind: TypeX 7 reads "Type 7".
        FSource->SetValue(i, colType,
                          s.LibelleCat.isEmpty() ? QStringLiteral("Type ") + QString::number(s.TypeX)
                                                 : s.LibelleCat);
        FSource->SetValue(i, colNum, s.NumFact);
        FSource->SetValue(i, colTiers, s.TiersNom);
        FSource->SetValue(i, colTTC, s.TTC);
        FSource->SetValue(i, colStatus,
                          s.IsNewDoc ? QStringLiteral("Nouveau") : QStringLiteral("Modification"));
    }
    FSource->DataChanged();
    FviewSnapshots->EndUpdate();
    // With no rows there is nothing to recover or delete; the close button stays enabled.
    const bool rangs = !FSnapshots.isEmpty();
    FbtRecuperer->setEnabled(rangs);
    FbtSupprimer->setEnabled(rangs);
    FbtToutSupprimer->setEnabled(rangs);
}

// With no focused record the click does nothing and the dialog stays open. Otherwise the entry is
// copied into FSelectedSnapshot, which the caller reads after exec() has returned Accepted.
void TFoDocRecoveryDialog::btRecupererClick() {
    const int i = FviewSnapshots->FocusedRecordIndex();
    if (i < 0 || i >= FSnapshots.size())
        return;
    FSelectedSnapshot = FSnapshots.at(i);
    accept();
}

// Deletes the file of the focused copy, then its entry. A file that cannot be removed is logged by
// the service without raising, so the row leaves the list in that case too. Deleting the last copy
// closes the dialog as rejected, hence with nothing to restore.
void TFoDocRecoveryDialog::btSupprimerClick() {
    const int i = FviewSnapshots->FocusedRecordIndex();
    if (i < 0 || i >= FSnapshots.size())
        return;
    // The path is read from the list entry, so this has to come before removeAt, which shifts the
    // later entries down by one.
    TDocRecoveryService::GetInstance().DeleteSnapshotFile(FSnapshots.at(i).FilePath);
    FSnapshots.removeAt(i);
    FillGrid();
    if (FSnapshots.isEmpty())
        reject();
}

void TFoDocRecoveryDialog::btToutSupprimerClick() {
    if (Prompts::Confirm(QStringLiteral("Voulez-vous vraiment supprimer tous les documents récupérables ?"),
                         pbYesNo) != TPromptResult::Yes)
        return;
    // The loop covers the copies loaded into this dialog. Those that CheckAndOfferRecovery left
    // out by its session filter keep their files.
    for (const TDocRecoverySnapshot &s : FSnapshots)
        TDocRecoveryService::GetInstance().DeleteSnapshotFile(s.FilePath);
    FSnapshots.clear();
    FillGrid();
    reject();
}

void TFoDocRecoveryDialog::CheckAndOfferRecovery(QWidget *AOwner, const QList<TGUID> &ASessions) {
    const QString cle = TFrBaseDoc::CleBaseDossier();
    const TGUID user = InfoUserDossier()->IDUser();
    TDocRecoveryService &service = TDocRecoveryService::GetInstance();
    if (!service.HasPendingRecovery(cle, user))
        return;
    // HasPendingRecovery answers yes or no and keeps nothing of what it read, so the copies are
    // read again here.
    QList<TDocRecoverySnapshot> copies = service.GetPendingSnapshots(cle, user);
    // An empty ASessions means no filter, not that no session is accepted.
    if (!ASessions.isEmpty())
        copies.removeIf([&](const TDocRecoverySnapshot &s) { return !ASessions.contains(s.SessionId); });
    if (copies.isEmpty())
        return;
    // Declared outside the block so that the choice outlives the dialog. The dialog is destroyed
    // at the end of the block, before RestoreDocument opens an editor or shows an error.
    TDocRecoverySnapshot choisie;
    {
        TFoDocRecoveryDialog dlg(AOwner);
        dlg.LoadSnapshots(copies);
        if (dlg.exec() != QDialog::Accepted)
            return;
        choisie = dlg.GetSelectedSnapshot();
    }
    // Copies read from disk carry the path of their file, so an empty path means that no copy was
    // selected.
    if (!choisie.FilePath.isEmpty())
        RestoreDocument(choisie);
}

bool TFoDocRecoveryDialog::RestoreDocument(const TDocRecoverySnapshot &ASnapshot) {
    try {
        // The callback below captures this copy by value and so does not depend on the lifetime of
        // the caller's reference.
        const TDocRecoverySnapshot copie = ASnapshot;
        const TFillDocInfoParamsProc remplir = [copie](TDocInfoParams &p) {
            p.SetSkipChoixComposition(true);
            p.SetCodeCli(copie.CodeCli);
            if (p.CodePeriode() != copie.CodePeriode)
                p.SetCodePeriode(copie.CodePeriode);
            p.Setmag(copie.Mag);
            // Only a bank transfer's copy carries a destination category; its parameters take it
            // by name, without this layer knowing their class.
            if (!copie.CatFactDest.IsEmpty())
                p.SetChamp(QStringLiteral("CatFactDest"), GuidToText(copie.CatFactDest));
            // Blank text means the copy has no source documents and is not parsed. Otherwise the
            // visible sources are added after those already present in the parameters, which are
            // kept.
            if (!copie.DocsLiesJSON.trimmed().isEmpty()) {
                QList<TInfoDocTransfert> sources = p.Codefacts();
                sources.append(DocsLiesVisibles(DocsLies(copie.DocsLiesJSON)));
                p.SetCodefacts(sources);
            }
        };
        // The parameters callback serves new documents; an existing one is opened by its
        // identifier alone, and the copy's content comes with RestoreFromSnapshot.
        TfoCustomDocument *fenetre =
            ASnapshot.IsNewDoc ? GetNewDocument(ASnapshot.CodeCat, remplir) : GetDocument(ASnapshot.DocId);
        // No window or no frame answers false without raising, so the error message of the catch
        // block is not shown for it.
        TFrBaseDoc *frame = fenetre ? fenetre->DocFrame() : nullptr;
        if (!frame)
            return false;
        frame->RestoreFromSnapshot(ASnapshot);
        return true;
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("Récupération d'un document"));
        Prompts::ShowError(QStringLiteral("Impossible de restaurer le document : ") + MessageException(e));
        return false;
    }
}
