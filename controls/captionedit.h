#pragma once
// TCaptionEdit: a line edit that carries a caption for screen readers. The caption lives in a
// zero-size label placed in the edit's parent (created on the first assignment, owned by the
// edit) and is also the edit's accessible name. Reading the caption before it was ever set gives
// an empty text. GUI thread only.

#include "qzdynamicproperty.h"

#include <QLineEdit>
#include <QPointer>

class QLabel;

class TCaptionEdit : public QLineEdit, public IQZDynamicProperty {
    Q_OBJECT
public:
    explicit TCaptionEdit(QWidget* parent = nullptr);
    ~TCaptionEdit() override;

    QString Caption() const;
    void SetCaption(const QString& value);

    bool SupportsDynamicProperty(int PropertyID) const override;
    QString GetDynamicProperty(int PropertyID) const override;

protected:
    void changeEvent(QEvent* event) override;
    QPointer<QLabel> FCaptionComponent;

private:
    void PlaceCaption();
};
