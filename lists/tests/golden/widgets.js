// Widgets of a small page script.
'use strict';

function createWidget(name, options) {
    var widget = { name: name, options: options || {} };
    widget.render = function (target) {
        target.textContent = widget.name;
    };
    return widget;
}

function byName(a, b) {
    return a.name < b.name ? -1 : a.name > b.name ? 1 : 0;
}

var helpers = {
    sortWidgets: function (list) {
        return list.slice().sort(byName);
    }
};

function main() {
    if (typeof document === 'undefined') {
        return;
    }
    var w = createWidget('clock');
    w.render(document.body);
}
