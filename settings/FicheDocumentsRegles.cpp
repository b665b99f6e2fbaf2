#include "settings/FicheDocumentsRegles.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/DataChgGuard.h"
#include "platform/ErrorSink.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataSetSource.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/messenger/Messenger.h"

#include <QtCore/QMimeData>
#include <QtCore/QSet>
#include <QtGui/QDrag>
#include <QtGui/QDragMoveEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTableView>

// ---------------------------------------------------------------------------------------------
// The list

TListeDocumentsDisponibles::TListeDocumentsDisponibles(QWidget *AParent) : QListWidget(AParent) {
    setObjectName(QStringLiteral("Liste_docs"));
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
}

const QString &TListeDocumentsDisponibles::TypeDonnees() {
    static const QString type = QStringLiteral("application/x-velmor-documents-disponibles");
    return type;
}

void TListeDocumentsDisponibles::startDrag(Qt::DropActions) {
    std::unique_ptr<TTextDragObject> objet = OnStartDrag ? OnStartDrag() : nullptr;
    if (!objet)
        return;
    auto *drag = new QDrag(this);
    auto *donnees = new QMimeData;
    donnees->setData(TypeDonnees(), objet->Items().join(QLatin1Char('\n')).toUtf8());
    drag->setMimeData(donnees);
    if (const QPixmap image = objet->DragImage(); !image.isNull()) {
        drag->setPixmap(image);
        drag->setHotSpot(TTextDragObject::DragHotSpot);
    }
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    if (OnEndDrag)
        OnEndDrag();
}

// ---------------------------------------------------------------------------------------------
// The frame

TFrFicheDocumentsRegles::TFrFicheDocumentsRegles(QWidget *aOwner, TCustomInfoParamsClass aInfoClass,
                                                 const QString &ANomRegles)
    : TFrBaseFiche(aOwner, std::move(aInfoClass)), FSrcRegles(&FRegles) {
    FRegles.SetName(ANomRegles);
    FRegles.SetKeyFieldName(QStringLiteral("id"));
    FRegles.SetDatabase(GetFactDatabase());
    FRegles.AfterDelete = [this](TDataSet *) { ReglesAfterDelete(); };

    FListe_docs = new TListeDocumentsDisponibles(this);
    FListe_docs->OnStartDrag = [this]() -> std::unique_ptr<TTextDragObject> {
        FDrag = Liste_docsStartDrag();
        // The list's QDrag carries only the texts; the frame keeps the objects for the drop.
        return FDrag ? std::make_unique<TTextDragObject>(*FDrag) : nullptr;
    };
    FListe_docs->OnEndDrag = [this] { FDrag.reset(); };
    connect(FListe_docs, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *) {
        try {
            Liste_docsDblClick();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    });

    Fview = new TGridTableView(this);
    Fview->setObjectName(QStringLiteral("view"));
    Fview->OptionsData().Appending = false;
    Fview->OptionsData().Inserting = false;
    Fview->OptionsData().Deleting = true;
    Fview->OptionsData().DeletingConfirmation = false;
    Fview->OptionsView().GroupByBox = false;
    Fview->OptionsView().NoDataToDisplayInfoText = QStringLiteral("<Aucune données>");
    Fview->OptionsCustomize().ColumnGrouping = false;
    Fview->OnKeyDown = [this](TGridTableView *, QKeyEvent *e, bool &AHandled) {
        if (e->key() == Qt::Key_Delete && (e->modifiers() & Qt::ControlModifier)) {
            RetirerDocument();
            AHandled = true;
        }
    };
    Fview->OnEditKeyDown = [this](TGridTableView *, TGridColumn *, QKeyEvent *e) {
        if (e->key() == Qt::Key_Delete && (e->modifiers() & Qt::ControlModifier)) {
            RetirerDocument();
            e->accept();
        }
    };
    Fview->OptionsChanged();
    Fview->Table()->viewport()->setAcceptDrops(true);
    Fview->Table()->viewport()->installEventFilter(this);
    FSourceVue = std::make_unique<TGridDataSetSource>(Fview->DataController(), &FSrcRegles);
}

TFrFicheDocumentsRegles::~TFrFicheDocumentsRegles() {
    // The grid's source goes before the dataset it reads.
    FSourceVue.reset();
}

void TFrFicheDocumentsRegles::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    // A press that moves a little is still a click: the drag starts after 10 pixels, for the
    // whole application, and stays so after the page is closed.
    QApplication::setStartDragDistance(10);
}

TGridColumn *TFrFicheDocumentsRegles::AjouterColonne(const char *AChamp, const char *ACaption, bool AVisible,
                                                     bool AOffert) {
    TGridColumn *c = Fview->CreateColumn();
    c->SetName(QStringLiteral("view") + QLatin1String(AChamp));
    c->SetFieldName(QLatin1String(AChamp));
    c->SetCaption(QString::fromUtf8(ACaption));
    c->SetVisible(AVisible);
    c->SetVisibleForCustomization(AOffert);
    return c;
}

void TFrFicheDocumentsRegles::PlacerListeEtGrille(TLayoutGroup *AGroupe, const QString &ACaptionGrille) {
    TLayoutGroup *ligne = AGroupe->AddLigne(QStringLiteral("grpDocuments"));
    TLayoutGroup *gauche =
        ligne->AddGroup(QStringLiteral("grpDisponibles"), QStringLiteral("Liste des documents disponibles"));
    FListe_docs->setMinimumWidth(220);
    TLayoutItem *itmListe = gauche->AddItem(QStringLiteral("itmListe_docs"), FListe_docs);
    itmListe->SetShowCaption(false);
    itmListe->SetAlignVert(avClient);
    gauche->SetAlignVert(avClient);
    TLayoutGroup *droite = ligne->AddGroup(QStringLiteral("grpRegles"), ACaptionGrille);
    droite->SetShowCaption(!ACaptionGrille.isEmpty());
    Fview->setMinimumHeight(160);
    TLayoutItem *itmGrille = droite->AddItem(QStringLiteral("itmview"), Fview);
    itmGrille->SetShowCaption(false);
    itmGrille->SetAlignHorz(ahClient);
    itmGrille->SetAlignVert(avClient);
    droite->SetAlignHorz(ahClient);
    droite->SetAlignVert(avClient);
    ligne->SetAlignVert(avClient);
}

bool TFrFicheDocumentsRegles::TraiterMessage(int AMsg, qintptr AWParam, qintptr ALParam) {
    if (AMsg != WM_REMPLIRDOCUMENTS)
        return TFrBaseFiche::TraiterMessage(AMsg, AWParam, ALParam);
    try {
        RemplirDocumentsDisponibles();
    } catch (const std::exception &e) {
        ErrorSink::Traiter(&e);
    }
    return true;
}

void TFrFicheDocumentsRegles::RemplirDocumentsDisponibles() {
    const TDataChgGuard g(CompteurDataChg());
    FListe_docs->clear();
    FInfocat.clear();
    std::unique_ptr<TKvPgSql> q = RequeteDocumentsDisponibles();
    if (!q)
        return;
    q->Execute();
    // The document categories that already have a rule, cached ones included.
    QSet<TGUID> pris;
    if (FRegles.Active()) {
        if (FRegles.State() == dsEdit || FRegles.State() == dsInsert)
            FRegles.Post();
        FRegles.ScanRecords(
            [&] { pris.insert(FRegles.FieldByName(QStringLiteral("catfact_id"))->AsGuid()); });
    }
    const bool avecType = q->FieldCount() > 2;
    for (; !q->Eof(); q->Next()) {
        const TGUID id = q->AsUuid(0);
        if (pris.contains(id))
            continue;
        // Grown by 16 entries at a time, cut to the number used at the end.
        if (FInfocat.size() == FInfocat.capacity())
            FInfocat.reserve(FInfocat.size() + 16);
        FInfocat.push_back({id, avecType ? q->AsInt32(2) : 0});
        auto *item = new QListWidgetItem(q->AsString(1));
        item->setData(Qt::UserRole, int(FInfocat.size() - 1));
        FListe_docs->addItem(item);
    }
    FInfocat.shrink_to_fit();
}

std::unique_ptr<TTextDragObject> TFrFicheDocumentsRegles::Liste_docsStartDrag() {
    // In the list's order, as the user sees them.
    std::unique_ptr<TTextDragObject> objet;
    for (int i = 0; i < FListe_docs->count(); ++i) {
        QListWidgetItem *item = FListe_docs->item(i);
        if (!item->isSelected())
            continue;
        if (!objet)
            objet = std::make_unique<TTextDragObject>();
        objet->AddItem(item->text(), item->data(Qt::UserRole));
    }
    return objet;
}

void TFrFicheDocumentsRegles::Liste_docsDblClick() {
    std::unique_ptr<TTextDragObject> objet = Liste_docsStartDrag();
    if (objet)
        GridDragDrop(*objet);
}

bool TFrFicheDocumentsRegles::viewDragOver(const TTextDragObject *ASource) const {
    return ASource != nullptr;
}

void TFrFicheDocumentsRegles::GridDragDrop(const TTextDragObject &ASource) {
    if (!FRegles.Active() || Getreadonly())
        return;
    {
        const TDataChgGuard g(CompteurDataChg());
        FRegles.DisableControls();
        struct TReactiver {
            TKvPgDataSet &d;
            ~TReactiver() { d.EnableControls(); }
        } reactiver{FRegles};
        for (int i = 0; i < ASource.Items().size(); ++i) {
            const QVariant o = ASource.Object(i);
            bool ok = false;
            const int index = o.toInt(&ok);
            const TInfocatfact *entree = o.isValid() && ok && index >= 0 && size_t(index) < FInfocat.size()
                                             ? &FInfocat[size_t(index)]
                                             : nullptr;
            AjouterRegle(ASource.Items().at(i), entree);
        }
    }
    SetModifiedByUser(true);
    RemplirDocumentsDisponibles();
}

void TFrFicheDocumentsRegles::Fixer(const char *AChamp, const QVariant &AValeur) {
    FRegles.FieldByName(QLatin1String(AChamp))->SetValue(AValeur);
}

void TFrFicheDocumentsRegles::RetirerDocument() {
    if (!FRegles.Active() || FRegles.IsEmpty() || Getreadonly())
        return;
    Fview->CommitEdit();
    if (FRegles.State() == dsEdit || FRegles.State() == dsInsert)
        FRegles.Cancel();
    if (!FRegles.IsEmpty())
        FRegles.Delete();
}

void TFrFicheDocumentsRegles::ReglesAfterDelete() {
    // After the grid has finished deleting: a copy still queued goes first, so that several
    // deletions in a row refill the list once.
    Messenger()->Post(WM_REMPLIRDOCUMENTS);
    SetModifiedByUser(true);
}

bool TFrFicheDocumentsRegles::eventFilter(QObject *AWatched, QEvent *AEvent) {
    if (AWatched == Fview->Table()->viewport()) {
        switch (AEvent->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *e = static_cast<QDragMoveEvent *>(AEvent);
            if (e->mimeData()->hasFormat(TListeDocumentsDisponibles::TypeDonnees()) &&
                viewDragOver(FDrag.get()))
                e->acceptProposedAction();
            else
                e->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto *e = static_cast<QDropEvent *>(AEvent);
            if (!e->mimeData()->hasFormat(TListeDocumentsDisponibles::TypeDonnees()) ||
                !viewDragOver(FDrag.get()))
                return true;
            e->acceptProposedAction();
            try {
                GridDragDrop(*FDrag);
            } catch (const std::exception &ex) {
                ErrorSink::Traiter(&ex);
            }
            return true;
        }
        default:
            break;
        }
    }
    return TFrBaseFiche::eventFilter(AWatched, AEvent);
}

bool TFrFicheDocumentsRegles::AnnulerNouvelleVide() {
    if (!isEmpty())
        return false;
    {
        const TDataChgGuard g(CompteurDataChg());
        if (TKvPgDataSet *ds = GetDataSet())
            ds->Cancel();
    }
    SetModifiedByUser(false);
    return true;
}

bool TFrFicheDocumentsRegles::ModificationsEnCours(TKvPgDataSet &ACategorie) {
    auto enCours = [](const TKvPgDataSet &d) { return d.State() == dsEdit || d.State() == dsInsert; };
    return ModifiedByUser() || ACategorie.ChangeCount() > 0 || FRegles.ChangeCount() > 0 ||
           enCours(ACategorie) || enCours(FRegles);
}

bool TFrFicheDocumentsRegles::EnregistrerCategorieEtRegles(TKvPgDataSet &ACategorie,
                                                           const QString &AParamRegles) {
    const TGUID idAvant = InfoParams()->Id();
    TKvPgParam *paramRegles = FRegles.ParamByName(AParamRegles);
    const TGUID cleReglesAvant = paramRegles ? paramRegles->AsGuid() : TGUID();
    bool ecrit = false;
    try {
        TKvPgTransaction tr(*GetFactDatabase());
        ACategorie.CheckBrowseMode();
        if (ACategorie.ChangeCount() > 0) {
            ACategorie.ApplyUpdates();
            ecrit = true;
        }
        if (InfoParams()->Id().IsEmpty()) {
            // The category was new: its key, as the database gave it, goes into every rule.
            const TGUID id = ACategorie.CleAppliquee();
            InfoParams()->SetId(id);
            FRegles.CheckBrowseMode();
            FRegles.ScanRecords(true,
                                [&] { FRegles.FieldByName(QStringLiteral("codecat_id"))->SetAsGuid(id); });
        }
        FRegles.CheckBrowseMode();
        if (FRegles.ChangeCount() > 0) {
            // Read back under their category once written.
            if (paramRegles)
                paramRegles->SetAsGuid(InfoParams()->Id());
            FRegles.ApplyUpdates();
            ecrit = true;
        }
        tr.Commit();
    } catch (...) {
        // Nothing was written: the page is as the user left it, and a new category is new again.
        InfoParams()->SetId(idAvant);
        if (paramRegles)
            paramRegles->SetAsGuid(cleReglesAvant);
        throw;
    }
    return ecrit;
}
