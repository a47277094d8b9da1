// The benchmark binary; the cases live in the files beside this one.
