namespace pcr_traceability_unit {}
