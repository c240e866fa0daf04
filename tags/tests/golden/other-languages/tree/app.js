function start(options) {
  return options;
}

var handler = function (event) {
  return event;
};

const other = function named(x) {
  return x;
};
