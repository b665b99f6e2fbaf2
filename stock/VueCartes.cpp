/*
 * Turns the records a grid data controller holds into framed cards of line editors and carries
 * typed values back to the controller. A layout change rebuilds the cards from nothing in
 * Afficher, while a value change only refreshes the texts of the existing editors. Typed text goes
 * through Valider, which converts it, moves the focused record, writes the value and then reports
 * it. Cards are addressed by record index, so FCards has to keep the controller's record order.
 * Disposer places the cards in the grid and works again when the width changes.
 */
#include "stock/VueCartes.h"

#include "platform/FormatFloat.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridDataSetSource.h"
#include "platform/prompts/Prompts.h"

#include <QtCore/QEvent>
#include <QtGui/QFocusEvent>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

TKvCardView::TKvCardView(QWidget *AParent)
    : QScrollArea(AParent), FController(std::make_unique<TGridDataController>()) {
    FSource = std::make_unique<TGridDataSetSource>(FController.get());
    FController->SetOwnerView(this);
    FController->OnLayoutChanged = [this] { Afficher(); };
    // The editor with the focus is skipped, so a notification raised while the user types doesn't
    // replace the unfinished text; Valider redisplays that editor itself. FAffichage blocks the
    // refresh while Afficher is replacing FCards.
    FController->OnDataValueChanged = [this] {
        if (!FAffichage)
            for (size_t r = 0; r < FCards.size(); ++r)
                for (auto &[col, ed] : FCards[r].Editeurs)
                    if (!ed->hasFocus())
                        ed->setText(Texte(int(r), col));
    };
    FCorps = new QWidget;
    FGrille = new QGridLayout(FCorps);
    FGrille->setContentsMargins(4, 4, 4, 4);
    FGrille->setSpacing(6);
    FGrille->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    setWidget(FCorps);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
}

// Both callbacks capture this. They are cleared before the source goes, so a notification raised
// by its removal can't rebuild or refresh cards in a view being destroyed.
TKvCardView::~TKvCardView() {
    // The source tells the controller it goes; both go before the widgets.
    FController->OnLayoutChanged = nullptr;
    FController->OnDataValueChanged = nullptr;
    FSource.reset();
}

void TKvCardView::SetDataSource(TDataSource *ASource) {
    FSource->SetDataSource(ASource);
}

TGridColumn *TKvCardView::AddItem(const QString &AName, const QString &AFieldName, const QString &ACaption) {
    TGridColumn *c = FController->CreateColumn();
    c->SetName(AName);
    c->SetFieldName(AFieldName);
    c->SetCaption(ACaption);
    return c;
}

TGridColumn *TKvCardView::Item(const QString &AName) const {
    for (int i = 0; i < FController->ColumnCount(); ++i)
        if (FController->Column(i)->Name().compare(AName, Qt::CaseInsensitive) == 0)
            return FController->Column(i);
    return nullptr;
}

int TKvCardView::ItemIndex(const QString &AName) const {
    TGridColumn *c = Item(AName);
    return c ? c->Index() : -1;
}

// Afficher is called outright, so the cards are rebuilt whether or not the refresh raises
// OnLayoutChanged.
void TKvCardView::Recharger() {
    FSource->RefreshRecords();
    Afficher();
}

QString TKvCardView::Texte(int ARecord, TGridColumn *AColumn) const {
    return FController->DisplayText(ARecord, AColumn->Index());
}

void TKvCardView::Afficher() {
    FAffichage = true;
    // Deleting the frame also deletes its editors, which are its children, so editor pointers
    // obtained earlier from Editeur are dangling after a rebuild.
    for (TCarte &c : FCards)
        delete c.Widget;
    FCards.clear();
    const int n = FController->RecordCount();
    for (int r = 0; r < n; ++r) {
        TCarte carte;
        auto *cadre = new QFrame(FCorps);
        cadre->setFrameShape(QFrame::StyledPanel);
        cadre->setFixedWidth(FLargeurCarte);
        auto *form = new QFormLayout(cadre);
        form->setContentsMargins(6, 4, 6, 4);
        form->setVerticalSpacing(2);
        form->setLabelAlignment(Qt::AlignRight);
        for (TGridColumn *col : FController->ColumnsByPosition()) {
            if (!col->Visible())
                continue;
            auto *ed = new QLineEdit(cadre);
            ed->setObjectName(col->Name());
            ed->setText(Texte(r, col));
            // The view, the column's Editing flag, its properties and the source must all allow
            // editing; one refusal makes the editor read-only and frameless.
            const bool editable = !FReadOnly && col->Editing() && !col->Properties().ReadOnly &&
                                  FSource->CanEditItem(col->Index());
            ed->setReadOnly(!editable);
            if (!editable)
                ed->setFrame(false);
            if (col->Alignment() == TGridAlign::Right)
                ed->setAlignment(Qt::AlignRight);
            ed->installEventFilter(this);
            // The record index travels on the editor itself, and eventFilter reads it back to know
            // which card received the focus.
            ed->setProperty("kvCardRecord", r);
            // isModified is true only after typing by the user, so leaving an untouched editor
            // writes nothing to the record.
            connect(ed, &QLineEdit::editingFinished, this, [this, r, col, ed] {
                if (ed->isModified())
                    Valider(r, col, ed);
            });
            form->addRow(col->Caption(), ed);
            carte.Editeurs.emplace_back(col, ed);
        }
        carte.Widget = cadre;
        FCards.push_back(std::move(carte));
    }
    // Zero can't equal a computed column count, which is at least 1, so Disposer places the new
    // cards even at an unchanged width.
    FColonnes = 0;
    FAffichage = false;
    Disposer();
}

void TKvCardView::Disposer() {
    // With cards of 300, a viewport of 800 gives 792 / 306 = 2 columns, and card 3 goes to row 1,
    // column 1. A viewport narrower than one card still gets one column.
    const int colonnes = std::max(1, (viewport()->width() - 8) / (FLargeurCarte + 6));
    if (colonnes == FColonnes)
        return;
    FColonnes = colonnes;
    for (size_t i = 0; i < FCards.size(); ++i) {
        FGrille->removeWidget(FCards[i].Widget);
        FGrille->addWidget(FCards[i].Widget, int(i) / colonnes, int(i) % colonnes, Qt::AlignTop);
    }
}

void TKvCardView::resizeEvent(QResizeEvent *e) {
    QScrollArea::resizeEvent(e);
    Disposer();
}

// Focus events are observed and still passed on, so the editors handle them as usual.
bool TKvCardView::eventFilter(QObject *AWatched, QEvent *AEvent) {
    if (AEvent->type() == QEvent::FocusIn) {
        const QVariant r = AWatched->property("kvCardRecord");
        if (r.isValid())
            SetFocusedRecordIndex(r.toInt());
        if (OnFocusChanged)
            OnFocusChanged(this, true);
    } else if (AEvent->type() == QEvent::FocusOut && OnFocusChanged) {
        OnFocusChanged(this, false);
    }
    return QScrollArea::eventFilter(AWatched, AEvent);
}

// An index out of range is ignored and the previous focus stays.
void TKvCardView::SetFocusedRecordIndex(int ARecord) {
    if (ARecord < 0 || ARecord >= FController->RecordCount())
        return;
    FFocused = ARecord;
    FController->SetFocusedRecordIndex(ARecord);
}

// Editability is fixed on each editor when it is built, hence the rebuild.
void TKvCardView::SetReadOnly(bool AValue) {
    if (FReadOnly == AValue)
        return;
    FReadOnly = AValue;
    Afficher();
}

QLineEdit *TKvCardView::Editeur(int ARecord, const QString &AItem) const {
    if (ARecord < 0 || ARecord >= int(FCards.size()))
        return nullptr;
    for (const auto &[col, ed] : FCards[size_t(ARecord)].Editeurs)
        if (col->Name().compare(AItem, Qt::CaseInsensitive) == 0)
            return ed;
    return nullptr;
}

// setText leaves the modified flag off, so editingFinished would skip this value; Valider is
// called directly instead.
void TKvCardView::Saisir(int ARecord, const QString &AItem, const QString &ATexte) {
    QLineEdit *ed = Editeur(ARecord, AItem);
    if (!ed || ed->isReadOnly())
        return;
    ed->setText(ATexte);
    Valider(ARecord, Item(AItem), ed);
}

void TKvCardView::Valider(int ARecord, TGridColumn *AColumn, QLineEdit *AEdit) {
    // Cleared first, because editingFinished can fire again, for instance when the warning below
    // takes the focus, and the same text would be handled twice.
    AEdit->setModified(false);
    QVariant valeur;
    const QString t = AEdit->text().trimmed();
    if (AColumn->ValueType() == TGridValueType::Float || AColumn->ValueType() == TGridValueType::Integer) {
        double d = 0;
        // An emptied numeric item is written as null, not 0; an emptied text item is written as an
        // empty string.
        if (t.isEmpty())
            valeur = QVariant();
        else if (TryStrToFloat(t, d))
            valeur = d;
        else {
            Prompts::ShowWarning(QStringLiteral("Valeur numérique non valide : %1").arg(t));
            // The refused text gives way to the value still held, and neither the record nor the
            // focused index changes.
            AEdit->setText(Texte(ARecord, AColumn));
            return;
        }
    } else {
        valeur = t;
    }
    SetFocusedRecordIndex(ARecord);
    FController->SetValue(ARecord, AColumn->Index(), valeur);
    // The value is read back from the controller, so the callback receives what is held after the
    // write rather than the typed text.
    if (OnEditValueChanged)
        OnEditValueChanged(this, AColumn, ARecord, FController->Value(ARecord, AColumn->Index()));
    AEdit->setText(Texte(ARecord, AColumn));
}
