namespace pcr_labels_unit {}
