// Every Qt Widgets header starts by including this file. The logic libraries find this
// copy first, so a widget header there stops the build.
#error "logic libraries do not use Qt Widgets: put windows into acquisition/forms"
