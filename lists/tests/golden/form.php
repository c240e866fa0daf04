<?php
// Handles the sample form.

function clean_input($value)
{
    return trim(htmlspecialchars($value));
}

class Form {
    private $fields = array();

    public function add($name) {
        $this->fields[] = clean_input($name);
    }

    public function count() {
        return count($this->fields);
    }
}

$f = new Form();
$f->add($_POST['name'] ?? '');
echo $f->count();
?>
