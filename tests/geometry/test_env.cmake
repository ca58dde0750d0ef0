# dipole_add_test() now hands the whole headless environment to the
# discovered tests itself. This no-op stays so that folders which still
# call dipole_fix_test_env() keep configuring; new code need not call it.
function(dipole_fix_test_env target)
endfunction()
