/*
 * Fills a combo box from a list dataset and keeps the held key apart from the row shown. Each row
 * is copied into the items and, in the same step, into FCles, so a position links a caption to its
 * key. FCle keeps the value even when the list lacks it, and each refill ends by looking it up
 * again. FSetting is raised while code refills or moves the selection, so that only a user's
 * choice reaches UserChanged.
 */
#include "platform/editors/LookupComboBox.h"

#include "platform/dataset/DataSet.h"

#include <QtGui/QKeyEvent>

// Follows the list dataset: any event but a field being edited reads the items again.
class TKvLookupComboBox::TLienListe : public TDataLink {
public:
    explicit TLienListe(TKvLookupComboBox *AOwner) : FOwner(AOwner) {}

protected:
    void DataEvent(TDataEvent AEvent, TField *) override {
        if (AEvent != deFieldChange && AEvent != deUpdateRecord)
            FOwner->RemplirElements();
    }

private:
    TKvLookupComboBox *FOwner;
};

namespace {
// Keys compare as texts without case: GUID keys come as texts in either case.
bool MemeCleLookup(const QVariant &a, const QVariant &b) {
    // Null matches nothing, not even another null, so an empty value never selects a row whose key
    // is null.
    if (!a.isValid() || a.isNull() || !b.isValid() || b.isNull())
        return false;
    return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
}
} // namespace

TKvLookupComboBox::TKvLookupComboBox(QWidget *parent)
    : QComboBox(parent), FLien(std::make_unique<TLienListe>(this)), FKeyFieldName(QStringLiteral("id")) {
    connect(this, &QComboBox::activated, this, [this](int AIndex) {
        if (FSetting)
            return;
        FCle = ItemKey(AIndex);
        UserChanged();
    });
}

TKvLookupComboBox::~TKvLookupComboBox() {
    FLien->SetDataSource(nullptr);
}

void TKvLookupComboBox::SetListSource(TDataSource *ASource) {
    FLien->SetDataSource(ASource);
    RemplirElements();
}

TDataSource *TKvLookupComboBox::ListSource() const {
    return FLien->DataSource();
}

void TKvLookupComboBox::SetKeyFieldName(const QString &v) {
    FKeyFieldName = v;
    RemplirElements();
}

void TKvLookupComboBox::SetListFieldName(const QString &v) {
    FListFieldName = v;
    RemplirElements();
}

void TKvLookupComboBox::RemplirElements() {
    FSetting = true;
    clear();
    FCles.clear();
    TDataSet *ds = FLien->DataSet();
    // Without an open dataset and both fields the list stays empty. FCle is left alone, so the
    // choice shows again once the rows are back.
    TField *cle = ds && ds->Active() ? ds->FindField(FKeyFieldName) : nullptr;
    TField *libelle = ds && ds->Active() ? ds->FindField(FListFieldName) : nullptr;
    if (cle && libelle) {
        const int n = ds->RecordCount();
        for (int row = 0; row < n; ++row) {
            ds->ReadRow(row, [&] {
                addItem(libelle->DisplayText());
                FCles.append(cle->Value());
            });
        }
    }
    FSetting = false;
    Selectionner();
}

QVariant TKvLookupComboBox::ItemKey(int i) const {
    return i >= 0 && i < FCles.size() ? FCles.at(i) : QVariant();
}

int TKvLookupComboBox::IndexDeCle(const QVariant &ACle) const {
    // When several rows share a key, the first one is shown.
    for (int i = 0; i < FCles.size(); ++i)
        if (MemeCleLookup(FCles.at(i), ACle))
            return i;
    return -1;
}

void TKvLookupComboBox::Selectionner() {
    FSetting = true;
    setCurrentIndex(IndexDeCle(FCle));
    FSetting = false;
}

void TKvLookupComboBox::DoSetEditValue(const QVariant &AValue) {
    // Null and empty text both become an invalid QVariant, the state keyPressEvent tests to know
    // that there is nothing to clear.
    FCle = AValue.isValid() && !AValue.isNull() && !AValue.toString().isEmpty() ? AValue : QVariant();
    Selectionner();
}

void TKvLookupComboBox::ApplyReadOnly(bool v) {
    setAttribute(Qt::WA_TransparentForMouseEvents, v);
    setFocusPolicy(v ? Qt::NoFocus : Qt::StrongFocus);
}

bool TKvLookupComboBox::EstToucheEffacer(const QKeyEvent *e) const {
    // The keypad flag is masked off, so a clear key of Qt::Key_Delete also answers to the keypad's
    // Delete.
    return FClearKey && (e->keyCombination().toCombined() & ~int(Qt::KeypadModifier)) == FClearKey;
}

bool TKvLookupComboBox::event(QEvent *e) {
    // Accepting the override makes Qt deliver the key as an ordinary KeyPress, which keyPressEvent
    // then handles.
    if (e->type() == QEvent::ShortcutOverride && EstToucheEffacer(static_cast<QKeyEvent *>(e))) {
        e->accept();
        return true;
    }
    return QComboBox::event(e);
}

void TKvLookupComboBox::keyPressEvent(QKeyEvent *e) {
    if (EstToucheEffacer(e)) {
        e->accept();
        // The key is consumed even here, but UserChanged must not report a change that did not
        // happen.
        if (ReadOnly() || !FCle.isValid())
            return;
        FCle = QVariant();
        Selectionner();
        UserChanged();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void TKvLookupComboBox::focusInEvent(QFocusEvent *e) {
    QComboBox::focusInEvent(e);
    Entered(e->reason());
}
