# The Debian package of the installed player, made by CPack from the install rules.
